// The few services of the operating system the program uses, behind one small layer: the
// monotonic millisecond clock, the local time, the console width and the signal handlers.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock (arbitrary origin).
std::uint64_t tick_count_ms();

struct local_time {
  int year, month, day, hour, minute, second, millisecond;
};
local_time now_local();

// Columns of the terminal on standard output; 0 when standard output is not a terminal.
int console_width();

// Installs one handler for interrupt and segmentation fault; the termination handlers add
// termination and hang-up; restore puts back the defaults of all four.
void install_signal_handlers(void (*handler)(int));
void install_termination_handlers(void (*handler)(int));
void restore_signal_handlers();
constexpr int signal_interrupt = 2;
constexpr int signal_segv = 11;

// Ends the process at once with the given status, from a signal handler too.
[[noreturn]] void quick_exit_process(int status);

}  // namespace platform
