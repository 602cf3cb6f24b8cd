// The lexer test mode (-L): builds a lexer from plain and regular-expression tokens given on
// the command line, scans a string or a file with the runtime scanner and prints the tokens,
// or compares their short form with an expected text for regression tests.
#pragma once

#include <string>

// argv holds what the first pass left: the program path, then options and tokens. Returns
// 0, 1 when an expected result (-x) was given and differs, or the lexer build's non-zero
// result when a token's expression does not compile. Input errors are thrown.
int lex_test_main(int argc, char** argv);

// The usage text; help_level 0 the short form, 1 or more the full help of -L?.
void print_lex_test_usage(int help_level);

// The command text of the report lines: the arguments after the mode, options (arguments
// that begin with '-') as written and every other argument in double quotes, joined by blanks.
std::string lex_test_command_text(int argc, char** argv);
