// Dispatch to the modes that live in other subsystems. A mode that this build does not carry
// yet says so and fails, rather than pretending to run.
#include "driver/modes.h"

#include "support/app.h"
#include "support/text.h"

namespace {
int not_built(const char* what) {
  print("%s: %s is not available in this build\n", app.name, what);
  return 1;
}
}  // namespace

int interpreter_mode(int, char**) { return not_built("the interpreter (-I)"); }
int regex_test_mode(int, char**) { return not_built("the regex test mode (-R)"); }
int lex_test_mode(int, char**) { return not_built("the lexer test mode (-L)"); }
void print_regex_help() { not_built("the regex help (-RR)"); }
