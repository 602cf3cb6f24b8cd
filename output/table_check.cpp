// The checks that a loaded table set can be run before the parser indexes it.
#include <climits>

#include "output/table_source_reader.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

// Macros, so that a message names the check that raised it.
#define TABLE_FAIL(what) throw_exception("interpreter tables: %s", std::string(what).c_str())
#define TABLE_NEED(array, name)                     \
  do {                                              \
    if (!(array)) TABLE_FAIL(strf("%s missing", name)); \
  } while (0)

// The parser tables were loaded, in part at least.
bool has_parser_tables(const parser_tables& t) {
  return t.transition_tokens || t.transition_actions || t.transition_state_index || t.reductions;
}

bool has_lexer_tables(const parser_tables& t) { return t.regex_lex_state_match || t.regex_lex_state_action; }

void check_parser_tables(const parser_tables& t) {
  TABLE_NEED(t.transition_tokens, "transition_tokens");
  TABLE_NEED(t.transition_actions, "transition_actions");
  TABLE_NEED(t.transition_state_index, "transition_state_index");
  TABLE_NEED(t.reductions, "reductions");
  if (t.max_transition_tokens != t.max_transition_actions)
    TABLE_FAIL(strf("max_transition_tokens %d and max_transition_actions %d differ", t.max_transition_tokens, t.max_transition_actions));
  if (t.max_transition_state_index < 3) TABLE_FAIL(strf("max_transition_state_index %d is below 3", t.max_transition_state_index));
  int previous = 0;
  for (int s = 0; s < t.max_transition_state_index; ++s) {
    const int at = t.transition_state_index[s];
    if (at < previous || at > t.max_transition_tokens)
      TABLE_FAIL(strf("transition_state_index[%d] = %d is out of order or range", s, at));
    previous = at;
  }
  if (t.transition_state_index[t.max_transition_state_index - 1] != t.max_transition_tokens)
    TABLE_FAIL("transition_state_index does not end at max_transition_tokens");
  const int states = t.max_transition_state_index - 2;  // parser states 1..states
  for (int i = 0; i < t.max_transition_tokens; ++i) {
    const int a = t.transition_actions[i];
    if (a > states || (a < 0 && -static_cast<long long>(a) >= t.max_reductions))
      TABLE_FAIL(strf("transition_actions[%d] = %d is out of range", i, a));
  }
  for (int p = 0; p < t.max_reductions; ++p) {
    const reduction& r = t.reductions[p];
    // A negative token marks a discarded left-hand side; the most negative int has no positive.
    if (r.token == INT_MIN || r.states < 0 || r.terminals < 0 || r.terminals > r.states ||
        r.terminals > t.max_reduction_terminals)
      TABLE_FAIL(strf("reductions[%d] = {%d, %d, %d} is out of range", p, r.token, r.states, r.terminals));
  }
}

void check_lexer_tables(const parser_tables& t) {
  TABLE_NEED(t.regex_lex_state_match, "regex_lex_state_match");
  if (t.regex_lex_max_states > 0) TABLE_NEED(t.regex_lex_state_action, "regex_lex_state_action");
  if (t.regex_lex_max_states < 1) TABLE_FAIL(strf("regex_lex_max_states %d is below 1", t.regex_lex_max_states));
  if (t.regex_lex_chars < 0 || t.regex_lex_chars > 256 || t.regex_lex_max_actions != t.regex_lex_chars + 2 ||
      t.regex_lex_SOL < 0 || t.regex_lex_SOL >= t.regex_lex_max_actions || t.regex_lex_EOL < 0 ||
      t.regex_lex_EOL >= t.regex_lex_max_actions)
    TABLE_FAIL(strf("lexer columns %d, %d, %d, %d do not fit", t.regex_lex_max_actions, t.regex_lex_chars, t.regex_lex_SOL,
              t.regex_lex_EOL));
  const long long cells = static_cast<long long>(t.regex_lex_max_states) * t.regex_lex_max_actions;
  for (long long i = 0; i < cells; ++i)
    if (t.regex_lex_state_action[i] >= t.regex_lex_max_states || t.regex_lex_state_action[i] == INT_MIN)
      TABLE_FAIL(strf("regex_lex_state_action[%lld] = %d is out of range", i, t.regex_lex_state_action[i]));
}

}  // namespace

void check_table_set(const parser_tables& t) {
  // Each group is checked when the file holds any part of it: a file may hold productions and
  // tokens only (enough for -b), or parser tables without lexer tables.
  const bool parser_part = has_parser_tables(t);
  const bool lexer_part = has_lexer_tables(t);
  if (parser_part) check_parser_tables(t);
  if (lexer_part) check_lexer_tables(t);
  if (t.context_lex_max_states > 0) TABLE_NEED(t.context_lex_state, "context_lex_state");
  if (lexer_part)
    for (int i = 0; i < t.context_lex_max_states; ++i)
      if (t.context_lex_state[i] < 0 || t.context_lex_state[i] >= t.regex_lex_max_states)
        TABLE_FAIL(strf("context_lex_state[%d] = %d is out of range", i, t.context_lex_state[i]));
  const int states = t.max_transition_state_index - 2;
  if (parser_part && t.context_lex_contexts > 0 && t.context_lex_max_states != states + 1)
    TABLE_FAIL(strf("context_lex_max_states %d does not match %d parser states", t.context_lex_max_states, states));
}

void check_parse_tables(const parser_tables& t) {
  // A group the set holds in part is reported as such; with any part loaded check_table_set
  // has required the rest of its group.
  check_table_set(t);
  if (!t.transition_tokens) TABLE_FAIL("transition_tokens missing, a parse needs the parser tables");
  if (!t.regex_lex_state_match) TABLE_FAIL("regex_lex_state_match missing, a parse needs the lexer tables");
}

#undef TABLE_FAIL
#undef TABLE_NEED
