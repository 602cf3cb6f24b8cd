// The lexer stage of a compile run: the ordinary lexer over the automaton's input tokens and,
// with -k, one lexer per distinct state context merged into the combined table set. It reads
// the finished states of the automaton; the automaton knows nothing of it. The lexers are a
// value of their own that the table stage takes.
#pragma once

#include <vector>

#include "automaton/automaton.h"
#include "regex/lexer_gen.h"

// What the command line tells the lexer stage.
struct lexer_options {
  bool context_aware = false;  // -k
  int debug = 0;               // -G: the construction traces and dumps
};

// Everything lexer generation builds for one automaton. The registry refers to the ordinary
// lexer, so the value stays where it was made.
struct automaton_lexers {
  automaton_lexers() = default;
  automaton_lexers(const automaton_lexers&) = delete;
  automaton_lexers& operator=(const automaton_lexers&) = delete;

  regex ordinary;                  // registered as "ALL_TOKENS", index 0
  lexer_registry registry;         // the ordinary lexer, then the context lexers (-k)
  std::vector<int> state_lexer;    // per parser state number: registry index, -1 none (-k)
  context_lexer_tables combined;   // the merged context-aware tables (-k)
  bool context_aware = false;      // combined has been built

  // The counts of the compile summary.
  lexer_summary summary() const;
};

// Prints "%s: building lexer\n" and builds the ordinary lexer into lexers; with
// options.context_aware then "%s: building context aware lexer\n" and the context lexers with
// the combined tables. Eliminated tokens count into the automaton's warnings. 0, or the
// failing build's result (nothing after it is built).
[[nodiscard]] int build_lexers(automaton& a, const lexer_options& options, automaton_lexers& lexers);

// The two steps alone, without the heading lines: 0 or the build's failure result. The context
// step needs the ordinary lexer built first.
[[nodiscard]] int build_automaton_ordinary_lexer(automaton& a, const lexer_options& options, automaton_lexers& lexers);
[[nodiscard]] int build_automaton_context_lexers(automaton& a, const lexer_options& options, automaton_lexers& lexers);

// The lexer tables that the output carries (sections 10 to 12 of the table set): the combined
// tables with their entry points when the context-aware lexer was built, otherwise the
// ordinary lexer's block with no contexts (context_lex_max_states 0, the single entry 0).
struct output_lexer_tables {
  lexer_block_view block;
  int context_lex_contexts = 0;
  int context_lex_max_states = 0;
  const int* context_lex_state = nullptr;
};
output_lexer_tables output_lexer_tables_of(const automaton_lexers& lexers);
