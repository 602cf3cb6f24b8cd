// The compile drivers: read the grammar file, build and complete the automaton, hand it to the
// template merge, and return the compile's exit status. xbnf_kelp uses the legacy reader
// (-O); bnf_kelp the default, table-driven reader.
#pragma once

#include <string>

class automaton;

// The template merge step (output/). Its failures are exceptions; its result does not change
// the exit status. Without it installed, a successful compile writes no output file.
using template_merge_step = void (*)(automaton& a, const std::string& template_file,
                                     const std::string& internal_template, const std::string& output_file);
template_merge_step& compile_template_merge();

// Each returns 0 on success, else the failing step's result.
int xbnf_kelp(const std::string& grammar_file, const std::string& template_file,
              const std::string& internal_template, const std::string& output_file);
int bnf_kelp(const std::string& grammar_file, const std::string& template_file,
             const std::string& internal_template, const std::string& output_file);
