#include "automaton/stages.h"

#include <utility>

analysed_grammar analyse(const grammar_model& grammar, const grammar_source& source, const trace_options& trace) {
  auto a = std::make_unique<automaton>();
  a->source_file = source;
  a->reader_warnings = 0;
  grammar.tokens.make_define_names_unique();
  const int status = a->analyse(&grammar.tokens, &grammar.productions, &grammar.code_blocks, trace);
  return analysed_grammar(std::move(a), status);
}

ordered_grammar order(analysed_grammar analysed, const trace_options& trace) {
  analysed.get().order(trace);
  return ordered_grammar(std::move(analysed));
}

state_set build_states(ordered_grammar ordered, const merge_options& merge, const listing_options& listings) {
  automaton& a = ordered.get();
  if (!a.build_lalr_states(merge, listings)) {
    a.build_states(merge.trace);
    a.merge_states(merge);
  }
  return state_set(std::move(ordered));
}

settled_automaton settle_actions(state_set states, bool input_tokens) {
  states.get().settle_actions(input_tokens);
  return settled_automaton(std::move(states));
}
