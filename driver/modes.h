// The modes other than compile mode, as the entry point dispatches to them. Each takes the
// arguments left by the first pass and returns the exit status.
#pragma once

int interpreter_mode(int argc, char** argv);
int regex_test_mode(int argc, char** argv);
int lex_test_mode(int argc, char** argv);
// The regular-expression help page of -RR.
void print_regex_help();
