#include "fuzz/fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "driver/entry.h"
#include "support/options.h"

// A segmentation fault must reach the sanitizer's report, not the program's own handler.
extern "C" const char* __asan_default_options() { return "allow_user_segv_handler=0:detect_leaks=1"; }

namespace {

// Automata that grow exponentially reach the state limit; a lower one keeps each run short.
const bool lower_state_limit = setenv("KELP_MAX_STATES", "20000", 0) == 0;

// One private directory per process, made the working directory on first use.
void enter_work_directory() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelp-fuzz-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data()) || chdir(name.data()) != 0) {
    std::perror("kelp fuzz: work directory");
    std::abort();
  }
}

}  // namespace

void fuzz_reset_process_state() { opt = option_settings{}; }

int fuzz_run_kelp(const std::vector<std::string>& words) {
  enter_work_directory();
  fuzz_reset_process_state();
  std::vector<std::string> args;
  args.push_back("kelp");
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The entry installs and at the end resets its handlers of interrupt, termination and hang-up;
  // the fuzzer's own stay.
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved[3] {};
  for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &saved[i]);
  const int status = kelp_main(static_cast<int>(args.size()), argv.data());
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &saved[i], nullptr);
  return status;
}

void fuzz_write_file(const std::string& name, const std::string& data) {
  enter_work_directory();
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

void fuzz_write_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
  fuzz_write_file(name, std::string(reinterpret_cast<const char*>(data), size));
}

std::vector<std::string> fuzz_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

void fuzz_add_compile_options(std::vector<std::string>& words, int flags) {
  if (flags & 1) words.push_back("-c");
  if (flags & 4) words.push_back("-l");
  if (flags & 8) words.push_back("-k");
  if (flags & 16) words.push_back("-y");
}

bool fuzz_is_option_like(const std::string& word) { return !word.empty() && word[0] == '-'; }
