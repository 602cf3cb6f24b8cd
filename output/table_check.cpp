// The check that a loaded table set can be run before the parser indexes it.
#include "output/table_source_reader.h"
#include "support/diagnostics.h"
#include "support/text.h"

void check_table_set(const parser_tables& t) {
  auto fail = [](const std::string& what) { throw_exception("interpreter tables: %s", what.c_str()); };
  auto need = [&](const void* array, const char* name) {
    if (!array) fail(strf("%s missing", name));
  };
  need(t.transition_tokens, "transition_tokens");
  need(t.transition_actions, "transition_actions");
  need(t.transition_state_index, "transition_state_index");
  need(t.reductions, "reductions");
  need(t.regex_lex_state_match, "regex_lex_state_match");
  if (t.regex_lex_max_states > 0) need(t.regex_lex_state_action, "regex_lex_state_action");
  if (t.max_transition_tokens != t.max_transition_actions)
    fail(strf("max_transition_tokens %d and max_transition_actions %d differ", t.max_transition_tokens, t.max_transition_actions));
  if (t.max_transition_state_index < 3) fail(strf("max_transition_state_index %d is below 3", t.max_transition_state_index));
  const int states = t.max_transition_state_index - 2;  // parser states 1..states
  int previous = 0;
  for (int s = 0; s < t.max_transition_state_index; ++s) {
    const int at = t.transition_state_index[s];
    if (at < previous || at > t.max_transition_tokens)
      fail(strf("transition_state_index[%d] = %d is out of order or range", s, at));
    previous = at;
  }
  if (t.transition_state_index[t.max_transition_state_index - 1] != t.max_transition_tokens)
    fail("transition_state_index does not end at max_transition_tokens");
  for (int i = 0; i < t.max_transition_tokens; ++i) {
    const int a = t.transition_actions[i];
    if (a > states || (a < 0 && -static_cast<long long>(a) >= t.max_reductions))
      fail(strf("transition_actions[%d] = %d is out of range", i, a));
  }
  for (int p = 0; p < t.max_reductions; ++p) {
    const reduction& r = t.reductions[p];
    if (r.states < 0 || r.terminals < 0 || r.terminals > r.states || r.terminals > t.max_reduction_terminals)
      fail(strf("reductions[%d] = {%d, %d, %d} is out of range", p, r.token, r.states, r.terminals));
  }
  if (t.regex_lex_max_states < 1) fail(strf("regex_lex_max_states %d is below 1", t.regex_lex_max_states));
  if (t.regex_lex_chars < 0 || t.regex_lex_chars > 256 || t.regex_lex_max_actions != t.regex_lex_chars + 2 ||
      t.regex_lex_SOL < 0 || t.regex_lex_SOL >= t.regex_lex_max_actions || t.regex_lex_EOL < 0 ||
      t.regex_lex_EOL >= t.regex_lex_max_actions)
    fail(strf("lexer columns %d, %d, %d, %d do not fit", t.regex_lex_max_actions, t.regex_lex_chars, t.regex_lex_SOL,
              t.regex_lex_EOL));
  const long long cells = static_cast<long long>(t.regex_lex_max_states) * t.regex_lex_max_actions;
  for (long long i = 0; i < cells; ++i)
    if (t.regex_lex_state_action[i] >= t.regex_lex_max_states)
      fail(strf("regex_lex_state_action[%lld] = %d is out of range", i, t.regex_lex_state_action[i]));
  if (t.context_lex_max_states > 0) need(t.context_lex_state, "context_lex_state");
  for (int i = 0; i < t.context_lex_max_states; ++i)
    if (t.context_lex_state[i] < 0 || t.context_lex_state[i] >= t.regex_lex_max_states)
      fail(strf("context_lex_state[%d] = %d is out of range", i, t.context_lex_state[i]));
  if (t.context_lex_contexts > 0 && t.context_lex_max_states != states + 1)
    fail(strf("context_lex_max_states %d does not match %d parser states", t.context_lex_max_states, states));
}

