// The lexer steps of automaton::complete: the ordinary lexer over the automaton's input
// tokens and, with -k, one lexer per distinct state context merged into the combined table
// set. The lexers live in the automaton's lexer_storage and die with it.
#pragma once

#include <vector>

#include "automaton/automaton.h"
#include "regex/lexer_gen.h"

// Everything lexer generation keeps for one automaton.
struct automaton_lexers {
  regex ordinary;                  // registered as "ALL_TOKENS", index 0
  lexer_registry registry;         // the ordinary lexer, then the context lexers (-k)
  std::vector<int> state_lexer;    // per parser state number: registry index, -1 none (-k)
  context_lexer_tables combined;   // the merged context-aware tables (-k)
  bool context_aware = false;      // combined has been built
};

// Installs the two lexer steps into automaton_lexer_hooks(). The compile driver calls it once
// before automaton::complete; calling it again changes nothing.
void install_automaton_lexer_hooks();

// The hook bodies, callable directly: 0 or the lexer build's failure result.
[[nodiscard]] int build_automaton_ordinary_lexer(automaton& a);
[[nodiscard]] int build_automaton_context_lexers(automaton& a);

// The lexers built for a; null before the ordinary lexer step ran.
const automaton_lexers* lexers_of(const automaton& a);

// The lexer tables that the output carries (sections 10 to 12 of the table set): the combined
// tables with their entry points when the context-aware lexer was built, otherwise the
// ordinary lexer's block with no contexts (context_lex_max_states 0, the single entry 0).
struct output_lexer_tables {
  lexer_block_view block;
  int context_lex_contexts = 0;
  int context_lex_max_states = 0;
  const int* context_lex_state = nullptr;
};
output_lexer_tables output_lexer_tables_of(const automaton& a);
