// The compile drivers: read the grammar file, build and complete the automaton, hand it to the
// template merge, and return the compile's exit status. xbnf_kelp uses the legacy reader
// (-O); bnf_kelp the default, table-driven reader.
#pragma once

#include <string>

// Each returns 0 on success, else the failing step's result.
int xbnf_kelp(const std::string& grammar_file, const std::string& template_file,
              const std::string& internal_template, const std::string& output_file);
int bnf_kelp(const std::string& grammar_file, const std::string& template_file,
             const std::string& internal_template, const std::string& output_file);
