// The three stages the tests run to get an automaton's states from a read grammar: analyse,
// order and build_states, as the compile driver runs them.
#pragma once

#include "automaton/automaton.h"

// analyse's result when it is not 0 (nothing more is built), else 0.
inline int build_for_test(automaton& a, token_table* tokens, production_table* productions,
                          code_block_list* blocks, const trace_options& trace = {}) {
  const int analysed = a.analyse(tokens, productions, blocks, trace);
  if (analysed != 0) return analysed;
  a.order(trace);
  a.build_states(trace);
  return 0;
}
