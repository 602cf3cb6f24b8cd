// The table set as the table walks produce it: plain rows, before they become a parser_tables
// with its counts. make_parser_tables keeps the rows in the set's storage and computes every
// count and longest_* value from the rows themselves, so that the counts always agree with the
// rows the emitters write.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grammar/grammar.h"
#include "runtime/parser_tables.h"

struct parser_table_rows {
  // Sections 2-4: runs per state 0..N, each closed by {UNKNOWN, 0}; the index has N + 2
  // entries, the last one the number of transition entries.
  std::vector<int> transition_tokens;
  std::vector<int> transition_actions;
  std::vector<int> transition_state_index;
  // Section 5, by production number.
  std::vector<reduction> reductions;
  // Sections 6, 7, 9: by token number and by production number, unescaped texts.
  std::vector<std::string> string_tokens;
  std::vector<std::string> regex_tokens;
  std::vector<std::string> productions;
  // Section 8 without the closing record: the input tokens' numbers, in input-token-list order.
  std::vector<int> input_tokens;
  // Sections 10, 11: regex_lex_max_states rows of regex_lex_chars + 2 entries.
  int regex_lex_chars = 256;
  int regex_lex_SOL = 256;  // column numbers of start and end of line
  int regex_lex_EOL = 257;
  std::vector<int> regex_lex_state_action;
  std::vector<int> regex_lex_state_match;
  // Section 12: empty without a context-aware lexer.
  int context_lex_contexts = 0;
  std::vector<int> context_lex_state;
};

// True when escape_string gives text back as it is: every byte a printable ASCII character
// (32 to 126) other than the double quote and the backslash. Most texts of a table set are, and
// need no escaped copy.
bool escapes_to_itself(std::string_view text);

// A loaded-style table set (own_ flags set) from rows and the grammar's tokens. The token
// defines, the standard token numbers and every longest_* name length come from tokens.
parser_tables make_parser_tables(parser_table_rows rows, const token_table& tokens);
