// Error recovery of the parse loop, for tables with a recovery token (STANDARD_TOKEN_RECOVER):
// on a syntax error the parser pops states until one shifts the recovery token, shifts it and
// goes on; the input tokens that cannot follow are discarded one by one. Three tokens must be
// shifted after a recovery before another syntax error is reported.

#include "parser.h"

#include <string>
#include <vector>

// Per state: 1 when the state is entered on a terminal (its symbol holds a terminal-stack
// entry), 0 on a non-terminal. A token is a non-terminal when a reduction has it on its left.
void parser::build_recovery_index() {
  recovery_.tokens = transition_tokens;
  recovery_.entered_on_terminal.clear();
  if (!transition_tokens || !transition_actions || !transition_state_index) return;
  std::vector<char> lhs;
  for (int p = 0; reductions && p < max_reductions; ++p) {
    const int t = reductions[p].token < 0 ? -reductions[p].token : reductions[p].token;
    if (t <= 0) continue;
    if (static_cast<std::size_t>(t) >= lhs.size()) lhs.resize(static_cast<std::size_t>(t) + 1, 0);
    lhs[static_cast<std::size_t>(t)] = 1;
  }
  const int states = max_transition_state_index - 1;
  recovery_.entered_on_terminal.assign(states > 0 ? static_cast<std::size_t>(states) : 0, 0);
  for (int i = 0; i < max_transition_tokens && i < max_transition_actions; ++i) {
    const int a = transition_actions[i], t = transition_tokens[i];
    if (a <= 0 || a >= states || t < 0) continue;
    const bool nonterminal = static_cast<std::size_t>(t) < lhs.size() && lhs[static_cast<std::size_t>(t)];
    recovery_.entered_on_terminal[static_cast<std::size_t>(a)] = nonterminal ? 0 : 1;
  }
}

// The depth of the top-most entry of the state stack whose state shifts the recovery token,
// 0 for none.
std::size_t parser::recovery_depth(const std::vector<int>& states, std::size_t depth) const {
  for (std::size_t d = depth; d > 0; --d)
    if (get_action(states[d - 1], standard_token_recover) > 0) return d;
  return 0;
}

// Discards the lookahead (when discard is set), pops the states above depth `to` and shifts
// the recovery token: its terminal-stack entry goes below the lookahead (or on top, when the
// lookahead was discarded), with the lookahead's position and no text. Returns the state that
// the shift leads to; the caller pushes it.
int parser::recover(std::vector<int>& states, std::size_t& depth, std::size_t to, bool discard) {
  if (recovery_.tokens != transition_tokens || recovery_.entered_on_terminal.empty()) build_recovery_index();
  token_info where = tsp >= 0 && terminal_token[tsp] ? *terminal_token[tsp] : token_info();
  bool lookahead = tsp >= 0;
  if (discard && lookahead) {
    if (opt_transitions || rflag)
      *out_ << fmt("recover: discard %s\n", term_str(tsp).c_str());
    remove_terminal(tsp);
    --tsp;
    lookahead = false;
  }
  int popped_symbols = 0;  // non-terminals, and what popped error tokens stood for
  while (depth > to) {
    const int s = states[depth - 1];
    if (opt_transitions) *out_ << fmt("recover: pop state %d\n", s);
    const bool terminal = s >= 0 && static_cast<std::size_t>(s) < recovery_.entered_on_terminal.size() &&
                          recovery_.entered_on_terminal[static_cast<std::size_t>(s)];
    const int entry = lookahead ? tsp - 1 : tsp;
    if (!terminal)
      ++popped_symbols;
    else if (entry >= 0 && terminal_token[entry])
      popped_symbols += terminal_token[entry]->recovered_symbols;
    if (terminal) {
      if (lookahead && tsp >= 1) {
        popterm(1);
      } else if (!lookahead && tsp >= 0) {
        remove_terminal(tsp);
        --tsp;
      }
    }
    --depth;
  }
  const int from = states[depth - 1];
  const int target = get_action(from, standard_token_recover);
  where.token = standard_token_recover;
  where.recovered_symbols = popped_symbols;
  if (lookahead) {
    // the lookahead moves up one, the recovery token's entry takes its place
    const std::string moved = terminal_stack[tsp];
    const token_info info = *terminal_token[tsp];
    terminal_stack[tsp].clear();
    *terminal_token[tsp] = where;
    pushterm(moved, info);
  } else {
    pushterm("", where);
  }
  if (opt_transitions)
    *out_ << fmt("state %5d on %4d %s ---> state %d\n", from, standard_token_recover,
                 token_name(standard_token_recover).c_str(), target);
  if (rflag && !opt_transitions)
    *out_ << fmt("recover: state %d shifts %s\n", from, token_name(standard_token_recover).c_str());
  return target;
}

// A syntax error that recovery cannot get past ends the parse with the first error's result.
int parser::recovery_failed(int failure, bool at_end) {
  if (at_end && error.empty()) error = "Error: end of input while recovering from a syntax error\n";
  return ret = failure;
}

// The parse went on to the end after syntax errors: it failed all the same.
int parser::recovered_errors(int failure, int errors) {
  error = fmt("Error: %d syntax error%s\n", errors, errors == 1 ? "" : "s");
  return ret = failure;
}
