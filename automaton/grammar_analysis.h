// The grammar before any state exists, as two values: the analysis takes the reader's tables and
// returns the analysed grammar (terminal flags, nullable tokens and kinds set on the tokens, the
// useless productions gone from the table, each scoped production with its scope; beside the
// tables the goal, the precedence rules and the counts); ordering takes that and returns the
// ordered grammar (the token lists and the bottom-up production order). State construction
// reads the ordered grammar by const reference; so do the stages after it.
#pragma once

#include <memory>

#include "automaton/precedence.h"
#include "grammar/grammar.h"

// What the command line tells the steps of the automaton. The compile driver builds these once
// from the options; the defaults are a plain run.
struct trace_options {
  int debug = 0;          // -G level: closure, successor and production-order traces
  bool progress = false;  // -P: the progress meter while states are built and merged
};

// The reader's tables, for the run; they stay the caller's and outlive the stages.
struct grammar_model {
  token_table& tokens;
  production_table& productions;
  code_block_list& code_blocks;
};

struct analysed_grammar {
  grammar_source source_file;  // the grammar file's names and text
  // The reader's tables, which the analysis changed as above; refers.
  token_table* tokens = nullptr;
  production_table* productions = nullptr;
  code_block_list* code_blocks = nullptr;
  token* goal = nullptr;
  int scope_counter = 1;  // 1 + the productions that found their scope
  std::unique_ptr<const precedence_rules> precedence;  // with a kelp_precedence block
  int warnings = 0, errors = 0;
  // 0, or 3 (no useful productions), 4 (no goal) or 5 (a named block's faults): nothing can be
  // built then.
  int status = 0;
};
[[nodiscard]] analysed_grammar analyse(const grammar_model& grammar, const grammar_source& source,
                                       const trace_options& trace);

struct ordered_grammar : analysed_grammar {
  // ordered: bottom-up, each left-hand side's productions together; sorted: descending by
  // their last reduce state (the table's order reversed while every key is 0).
  production_refs ordered_productions, sorted_productions;
  token_refs all_tokens, input_token_list;
};
// "building automation".
[[nodiscard]] ordered_grammar order(analysed_grammar analysed, const trace_options& trace);

// The analysis's readers of the named blocks; the number of faults, each printed.
int read_precedence(analysed_grammar& g);      // kelp_precedence (precedence.cpp)
int read_recovery_token(analysed_grammar& g);  // kelp_error: sets tokens->recover (recovery_token.cpp)
