// POSIX implementation of the platform layer.
#include "support/platform.h"

#include <csignal>
#include <ctime>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

std::uint64_t tick_count_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Both parts are made 64 bits wide before the arithmetic; the nanoseconds are cut, not rounded,
  // to whole milliseconds.
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

local_time now_local() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  const std::time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &tm);
  // tm counts years from 1900 and months from 0, hence the two additions; 126 and 0 mean January
  // 2026.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
          static_cast<int>(tv.tv_usec / 1000)};
}

int console_width() {
  if (!isatty(STDOUT_FILENO)) return 0;
  winsize ws{};
  // A terminal that reports no columns is treated like no terminal, so callers have one case to
  // handle.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return 0;
  return ws.ws_col;
}

void install_signal_handlers(void (*handler)(int)) {
  std::signal(SIGINT, handler);
  std::signal(SIGSEGV, handler);
}

void install_termination_handlers(void (*handler)(int)) {
  std::signal(SIGTERM, handler);
  std::signal(SIGHUP, handler);
}

void restore_signal_handlers() {
  std::signal(SIGSEGV, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// _exit runs no atexit handlers or destructors and flushes no streams, so output still buffered is
// lost.
void quick_exit_process(int status) { _exit(status); }

}  // namespace platform
