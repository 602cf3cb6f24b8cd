// The interpreter mode (-I): loads the tables of a parser that kelp generated earlier and runs
// the parser engine on an input string or file, or prints the loaded grammar (-b).
#pragma once

#include <string>

// Parses the interpreter options and runs; returns the exit status.
int interpreter_main(int argc, char** argv);

// Loads source_file and parses the input string, then (when accepted) the input file.
int kelp_interpreter(const char* source_file, const std::string& input, const char* input_file);
// Prints the productions stored in the tables of source_file.
int kelp_recreate_bnf(const char* source_file);

void print_interpreter_usage(bool full);
