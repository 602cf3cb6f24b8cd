// Counts of the table set, measured on the rows and on the texts as the source forms write them.
#include "output/table_rows.h"

#include <algorithm>
#include <utility>

#include "support/text.h"

namespace {

int size_of(std::size_t n) { return static_cast<int>(n); }

// A linear scan that returns the first token with this number, or null when the grammar has none;
// callers must handle the null.
const token* token_numbered(const token_table& tokens, int id) {
  for (const token* t : tokens.tokens)
    if (static_cast<int>(t->id) == id) return t;
  return nullptr;
}

// Measures each text as it will stand between quotes, since a character that needs escaping takes
// more room there. The result is one more than the longest length: a list whose longest text is
// "UNKNOWN" gives 8, an empty list gives 1.
int longest_escaped(const std::vector<std::string>& texts) {
  std::size_t longest = 0;
  for (const std::string& text : texts)
    longest = std::max(longest, escapes_to_itself(text) ? text.size() : escape_string(text).size());
  return size_of(longest) + 1;
}

}  // namespace

bool escapes_to_itself(std::string_view text) {
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126 || c == '"' || c == '\\') return false;
  }
  // Reached for an empty text too, which has nothing to escape.
  return true;
}

// Takes the rows by value so that the big vectors can be moved into the set's storage. Each count
// has to be read before its vector is moved, because the move may leave the vector empty.
parser_tables make_parser_tables(parser_table_rows rows, const token_table& tokens) {
  parser_tables t;
  parser_table_storage& storage = t.owned_storage();

  std::size_t longest_define = 0;
  for (const token* k : tokens.tokens) longest_define = std::max(longest_define, k->define_name.size());
  // Without a goal token the literal name STANDARD_TOKEN_GOAL still takes part, so the width is
  // never below its 19 characters.
  if (tokens.goal)
    longest_define = std::max(longest_define, tokens.goal->define_name.size());
  else
    longest_define = std::max(longest_define, std::string("STANDARD_TOKEN_GOAL").size());
  t.max_tokens = size_of(tokens.tokens.count());
  t.longest_token_name = size_of(longest_define) + 1;
  t.max_standard_tokens = 4;
  // STANDARD_TOKEN_ERROR, the longest of the four names, has 20 characters, plus one.
  t.longest_standard_token_name = 21;
  t.standard_token_error = tokens.error ? static_cast<int>(tokens.error->id) : 0;
  t.standard_token_eos = tokens.eos ? static_cast<int>(tokens.eos->id) : 0;
  t.standard_token_any = tokens.any ? static_cast<int>(tokens.any->id) : 0;
  t.standard_token_goal = tokens.goal ? static_cast<int>(tokens.goal->id) : 0;
  if (tokens.recover) {
    // a fifth standard define, STANDARD_TOKEN_RECOVER, 22 characters long
    t.max_standard_tokens = 5;
    t.longest_standard_token_name = 23;
    t.standard_token_recover = static_cast<int>(tokens.recover->id);
  }

  t.max_transition_tokens = size_of(rows.transition_tokens.size());
  t.transition_tokens = storage.keep(std::move(rows.transition_tokens));
  // Counted separately from the tokens, so that check_parser_tables can notice two lists of
  // different length.
  t.max_transition_actions = size_of(rows.transition_actions.size());
  t.transition_actions = storage.keep(std::move(rows.transition_actions));
  t.max_transition_state_index = size_of(rows.transition_state_index.size());
  t.transition_state_index = storage.keep(std::move(rows.transition_state_index));

  t.max_reductions = size_of(rows.reductions.size());
  t.max_reduction_terminals = 0;
  // For reductions with 0, 1, 2 and 0 terminals this gives 2.
  for (const reduction& r : rows.reductions) t.max_reduction_terminals = std::max(t.max_reduction_terminals, r.terminals);
  t.reductions = storage.keep(rows.reductions);

  t.max_string_tokens = size_of(rows.string_tokens.size());
  t.longest_string_token = longest_escaped(rows.string_tokens);
  t.string_tokens = storage.keep_texts(rows.string_tokens);
  t.max_regex_tokens = size_of(rows.regex_tokens.size());
  t.longest_regex_token = longest_escaped(rows.regex_tokens);
  t.regex_tokens = storage.keep_texts(rows.regex_tokens);

  std::vector<token_text> inputs;
  std::size_t longest_text = 0, longest_name = 0;
  for (const int id : rows.input_tokens) {
    // A number without a token keeps its record, with an empty text, so the list stays as long as
    // the rows.
    const token* k = token_numbered(tokens, id);
    const std::string text = k ? k->printable_name : std::string();
    longest_text = std::max(longest_text, text.size());
    if (k) longest_name = std::max(longest_name, k->define_name.size());
    inputs.push_back({storage.keep_text(text), id});
  }
  // The closing record is part of max_input_tokens: three input tokens give 4.
  inputs.push_back({nullptr, 0});
  t.max_input_tokens = size_of(inputs.size());
  t.longest_input_token_text = size_of(longest_text) + 1;
  t.longest_input_token_name = size_of(longest_name) + 1;
  t.input_tokens = storage.keep(std::move(inputs));

  t.max_productions = size_of(rows.productions.size());
  t.longest_production = longest_escaped(rows.productions);
  t.productions = storage.keep_texts(rows.productions);

  t.regex_lex_chars = rows.regex_lex_chars;
  t.regex_lex_max_actions = rows.regex_lex_chars + 2;
  t.regex_lex_SOL = rows.regex_lex_SOL;
  t.regex_lex_EOL = rows.regex_lex_EOL;
  // One match entry per state sets the state count. The action rows must hold that many times
  // regex_lex_max_actions entries, for example 3 * 258 = 774, because readers index them by these
  // two counts.
  t.regex_lex_max_states = size_of(rows.regex_lex_state_match.size());
  t.regex_lex_state_action = storage.keep(std::move(rows.regex_lex_state_action));
  t.regex_lex_state_match = storage.keep(std::move(rows.regex_lex_state_match));

  t.context_lex_contexts = rows.context_lex_contexts;
  // Zero when there are no context rows; otherwise check_table_set expects one entry per parser
  // state plus one for state 0.
  t.context_lex_max_states = size_of(rows.context_lex_state.size());
  t.context_lex_state = storage.keep(std::move(rows.context_lex_state));
  return t;
}
