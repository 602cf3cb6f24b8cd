// Compiles in the generated table file. Its arrays are written as a generated C++ parser
// carries them (string tables as char * arrays), and with brace elision in the record arrays;
// those two warnings are silenced here.
#include "regex/regex_grammar.h"

#include <cstddef>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#pragma GCC diagnostic ignored "-Wmissing-braces"
#endif

namespace regex_builtin {

#include "regex/regex_tables.inc"

parser_tables linked() {
  parser_tables t;
  t.max_tokens = max_tokens;
  t.longest_token_name = longest_token_name;
  t.max_standard_tokens = max_standard_tokens;
  t.longest_standard_token_name = longest_standard_token_name;
  t.standard_token_error = STANDARD_TOKEN_ERROR;
  t.standard_token_goal = STANDARD_TOKEN_GOAL;
  t.standard_token_eos = STANDARD_TOKEN_EOS;
  t.standard_token_any = STANDARD_TOKEN_ANY;
  t.max_transition_tokens = max_transition_tokens;
  t.transition_tokens = transition_tokens;
  t.max_transition_actions = max_transition_actions;
  t.transition_actions = transition_actions;
  t.max_transition_state_index = max_transition_state_index;
  t.transition_state_index = transition_state_index;
  t.max_reductions = max_reductions;
  t.max_reduction_terminals = max_reduction_terminals;
  t.reductions = reductions;
  t.max_string_tokens = max_string_tokens;
  t.longest_string_token = longest_string_token;
  t.string_tokens = string_tokens;
  t.max_input_tokens = max_input_tokens;
  t.longest_input_token_text = longest_input_token_text;
  t.longest_input_token_name = longest_input_token_name;
  t.input_tokens = input_tokens;
  t.max_productions = max_productions;
  t.longest_production = longest_production;
  t.productions = productions;
  return t;
}

}  // namespace regex_builtin

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

const parser_tables& regex_builtin_tables() {
  static const parser_tables tables = regex_builtin::linked();
  return tables;
}

int regex_max_productions() { return regex_builtin_tables().max_productions; }

std::string regex_production_text(int production) {
  const parser_tables& t = regex_builtin_tables();
  if (production <= 0 || production >= t.max_productions || !t.productions[production]) return "";
  return t.productions[production];
}

int regex_production_terminals(int production) {
  const parser_tables& t = regex_builtin_tables();
  if (production <= 0 || production >= t.max_reductions) return 0;
  return t.reductions[production].terminals;
}

std::string regex_token_name(int token) {
  const parser_tables& t = regex_builtin_tables();
  if (token < 0 || token >= t.max_string_tokens || !t.string_tokens[token]) return "";
  return t.string_tokens[token];
}
