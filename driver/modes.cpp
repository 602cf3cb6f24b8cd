// Dispatch to the modes that live in other subsystems. A mode that this build does not carry
// yet says so and fails, rather than pretending to run.
#include "driver/modes.h"

#include "regex/lex_test_mode.h"

#include "regex/regex_help.h"
#include "regex/test_modes.h"
#include "support/app.h"
#include "support/text.h"

namespace {
int not_built(const char* what) {
  print("%s: %s is not available in this build\n", app.name, what);
  return 1;
}
}  // namespace

int interpreter_mode(int, char**) { return not_built("the interpreter (-I)"); }
int regex_test_mode(int argc, char** argv) { return regex_test_main(argc, argv); }
int lex_test_mode(int argc, char** argv) { return lex_test_main(argc, argv); }
void print_regex_help() { print_regex_help_page(); }
