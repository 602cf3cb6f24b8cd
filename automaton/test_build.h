// The three stages the tests run to get an automaton's states from a read grammar: analyse,
// order and build_states, as the compile driver runs them. The test keeps the ordered grammar
// beside the automaton made over it (ordered_grammar g; automaton a{g};), and the stages fill
// it in.
#pragma once

#include "automaton/automaton.h"

// The analysed and ordered grammar into g (its source_file kept), without the states; the
// analysed grammar alone when the analysis fails.
inline int order_for_test(ordered_grammar& g, token_table* tokens, production_table* productions,
                          code_block_list* blocks, const trace_options& trace = {}) {
  analysed_grammar analysed = analyse({*tokens, *productions, *blocks}, g.source_file, trace);
  const int status = analysed.status;
  if (status == 0)
    g = order(std::move(analysed), trace);
  else
    static_cast<analysed_grammar&>(g) = std::move(analysed);
  return status;
}

// analyse's result when it is not 0 (nothing more is built), else 0.
inline int build_for_test(ordered_grammar& g, automaton& a, token_table* tokens, production_table* productions,
                          code_block_list* blocks, const trace_options& trace = {}) {
  const int analysed = order_for_test(g, tokens, productions, blocks, trace);
  if (analysed != 0) return analysed;
  a.build_states(trace);
  return 0;
}
