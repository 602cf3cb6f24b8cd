// The help-text writers that every mode shares: the common option lines, and lines that name
// the program.
#pragma once

#include <initializer_list>

void print_common_option_lines();
// The same without -P and -RR, which only kelp takes: for the generated parser programs.
void print_program_option_lines();

// Prints each line with every "%s" in it replaced by the program name. The lines are texts,
// not formats: nothing else in them is interpreted.
void print_named_lines(std::initializer_list<const char*> lines);
