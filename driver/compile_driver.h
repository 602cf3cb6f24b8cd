// The compile drivers: read the grammar file, run the stages of the automaton, the lexers and
// the tables, write the output, and return the compile's exit status. xbnf_kelp uses the
// legacy reader (-O); bnf_kelp the default, table-driven reader.
#pragma once

#include <string>

#include "driver/compile_options.h"

// Each returns 0 on success, else the failing stage's result.
int xbnf_kelp(const std::string& grammar_file, const compile_options& options);
int bnf_kelp(const std::string& grammar_file, const compile_options& options);
