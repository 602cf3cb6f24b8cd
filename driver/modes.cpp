// Dispatch to the modes that live in other subsystems.
#include "driver/modes.h"

#include "regex/lex_test_mode.h"
#include "regex/regex_help.h"
#include "regex/test_modes.h"
#include "driver/interpreter.h"

int interpreter_mode(int argc, char** argv) { return interpreter_main(argc, argv); }
int regex_test_mode(int argc, char** argv) { return regex_test_main(argc, argv); }
int lex_test_mode(int argc, char** argv) { return lex_test_main(argc, argv); }
void print_regex_help() { print_regex_help_page(); }
