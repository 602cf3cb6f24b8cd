/*
 * Takes one automaton from construction to settled actions, each stage taking ownership from the
 * one before.
 */
#include "automaton/stages.h"

#include <utility>

state_set build_states(const ordered_grammar& grammar, const merge_options& merge, const listing_options& listings,
                       bool log_conflicts) {
  auto a = std::make_unique<automaton>(grammar);
  // Set before building, because conflicts are resolved while the states are being closed.
  a->log_conflicts = log_conflicts;
  if (!a->build_lalr_states(merge, listings)) {
    a->build_states(merge.trace);
    a->merge_states(merge);
  }
  return state_set(std::move(a));
}

settled_automaton settle_actions(state_set states, bool input_tokens) {
  states.get().settle_actions(input_tokens);
  return settled_automaton(std::move(states));
}
