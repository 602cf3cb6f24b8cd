// The entry point: signal handlers, the command-line text, the first pass over the global
// upper-case options, mode dispatch, and the end-of-run report. An exception that escapes a
// mode is printed here and ends the run with exception_status, never with success.
#include "driver/entry.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "driver/compile_main.h"
#include "runtime/descape.h"
#include "driver/help_texts.h"
#include "driver/long_options.h"
#include "driver/modes.h"
#include "support/option_scanner.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/options.h"
#include "support/platform.h"
#include "output/output_files.h"
#include "support/text.h"
#include "support/timer.h"

namespace {

std::string command_line;

// The handler only removes the unfinished output files, writes and exits, all through
// async-signal-safe calls (no stream is flushed here). The program name is read when the signal
// comes, since a loaded parser may have renamed the program.
extern "C" void signal_handler(int signal_number) {
  remove_staged_output_now();
  // Termination and hang-up end the run as an interrupt does, each with 128 + its number.
  if (signal_number == platform::signal_interrupt || signal_number == SIGTERM || signal_number == SIGHUP) {
    (void)!::write(1, "\n", 1);
    platform::quick_exit_process(signal_number == platform::signal_interrupt ? interrupt_status : 128 + signal_number);
  }
  static const char segv_text[] = ": signal_handler: SIGSEGV: Access voilation";
  (void)!::write(1, "\n", 1);
  (void)!::write(1, app.name, std::strlen(app.name));
  (void)!::write(1, segv_text, sizeof segv_text - 1);
  platform::quick_exit_process(1);
}

std::string join_command_line(int argc, char** argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) text += ' ';
    const bool quoted = std::strchr(argv[i], ' ') != nullptr;
    if (quoted) text += '"';
    text += argv[i];
    if (quoted) text += '"';
  }
  return text;
}

hook_result first_pass_hook(char letter) {
  if (letter == 'V') {
    print_version_line();
    return hook_result::stop;
  }
  if (letter == 'K') {
    opt['t'] = max_trace_level;
    return hook_result::taken;
  }
  return hook_result::not_mine;
}

int run_modes(int& argc, char** argv) {
  // Long options belong to compile mode; the test modes read such words as their arguments.
  long_option_settings long_options;
  if (!asks_for_test_mode(argc, argv)) long_options = take_long_options(argc, argv);
  if (long_options.version) {
    print_version_line();
    return 0;
  }
  if (long_options.help) {
    print_compile_usage(1);
    return 0;
  }

  option_form first_pass;
  first_pass.letters = "DGILPRTW?";
  first_pass.sub_letter_option = 'C';
  // -Cx, -Cp, -Ct: the default reader's traces, each counted; -CM: every scanner trace.
  first_pass.sub_letter = [](char sub) {
    switch (sub) {
      case 'x': ++opt.Cx; return true;
      case 'p': ++opt.Cp; return true;
      case 't': ++opt.Ct; return true;
      case 'M': opt.Ct = max_trace_level; return true;
      default: return false;
    }
  };
  first_pass.unknown = unknown_letters::keep;
  first_pass.dash_ends_scan = true;
  first_pass.hook = first_pass_hook;
  if (scan_options(argc, argv, first_pass).stopped) return 0;

  if (opt['R'] >= 2) {
    print_regex_help();
    return 0;
  }
  if (opt['D'] >= 2) {
    print_descape_help(opt['D'] >= 3);
    return 0;
  }
  if (opt['D'] == 1) descape_arguments(argc, argv);
  if (opt['I']) return interpreter_mode(argc, argv);
  if (opt['R']) return regex_test_mode(argc, argv);
  if (opt['L']) return lex_test_mode(argc, argv);
  if (opt['?']) {
    print_compile_usage(opt['?']);
    return 0;
  }
  return compile_main(argc, argv, long_options);
}

}  // namespace

const std::string& command_line_text() { return command_line; }

void print_version_line() {
  print("%s: Version: %s %d bit, Compiled: %s (c) %s %s\n", app.name, app.version,
        static_cast<int>(sizeof(void*) * 8), build_stamp().c_str(), app.author, app.created);
}

std::string build_stamp() {
  // __DATE__ is "Mmm dd yyyy" with a blank before a one-digit day; the stamp keeps it as is.
  return std::string(__DATE__) + " at " + __TIME__;
}

int kelp_main(int argc, char** argv) {
  timer elapsed;
  platform::install_signal_handlers(signal_handler);
  platform::install_termination_handlers(signal_handler);
  command_line = join_command_line(argc, argv);

  int status = 0;
  try {
    status = run_modes(argc, argv);
  } catch (const app_exception& e) {
    print("\n");
    print("%s: %s\n", app.name, e.what());
    status = exception_status;
  } catch (const std::exception& e) {
    print("\n");
    print("%s: %s\n", app.name, e.what());
    status = exception_status;
  } catch (...) {
    print("\n");
    print("%s: %s\n", app.name, "Unhandled exception");
    status = exception_status;
  }

  if (opt['T']) print("\n%s: elapsed time: %s\n", app.name, timer::hms(elapsed.elapsed()).c_str());
  if (opt['W']) {
    print("\n%s: Press <Enter> to continue...\n", app.name);
    print_flush();
    (void)std::getchar();
  }
  print_flush();
  if (!flush_standard_output(app.name)) status = exception_status;
  platform::restore_signal_handlers();
  return status;
}
