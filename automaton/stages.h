// The automaton's stages as values, in the order a compile run takes them: the analysis returns
// an analysed grammar, ordering takes it and returns the ordered grammar, state construction
// takes that and returns the state set (canonical LR(1), merged with -l, or built directly over
// the LR(0) cores where the -l route allows it), and settling the actions takes the state set
// and returns the settled automaton that the lexers, the listings and the tables read.
//
// One automaton object carries the data from stage to stage: each value owns it for its stage
// and is moved into the next, so that a stage only ever runs on what the one before returned,
// and each signature says what comes in and what goes out. A moved-from value is empty.
#pragma once

#include <memory>
#include <string>

#include "automaton/automaton.h"
#include "grammar/grammar.h"

// The reader's tables, for the run; they stay the caller's and outlive the stages.
struct grammar_model {
  token_table& tokens;
  production_table& productions;
  code_block_list& code_blocks;
};

// One stage's hold on the automaton.
class automaton_stage {
 public:
  automaton_stage(automaton_stage&&) = default;
  automaton_stage& operator=(automaton_stage&&) = default;
  const automaton& get() const { return *a_; }
  automaton& get() { return *a_; }

 protected:
  explicit automaton_stage(std::unique_ptr<automaton> a) : a_(std::move(a)) {}
  std::unique_ptr<automaton> release() { return std::move(a_); }

 private:
  std::unique_ptr<automaton> a_;
  friend class ordered_grammar;
  friend class state_set;
  friend class settled_automaton;
};

// Kinds, nullable tokens, the useless productions and the goal, with the scopes.
class analysed_grammar : public automaton_stage {
 public:
  analysed_grammar(std::unique_ptr<automaton> a, int result) : automaton_stage(std::move(a)), status(result) {}
  // 0, or 3 (no useful productions) or 4 (no goal): nothing can be built then.
  int status;
};
// The grammar's tables stay the caller's; the automaton refers to them.
[[nodiscard]] analysed_grammar analyse(const grammar_model& grammar, const grammar_source& source,
                                       const trace_options& trace);

// "building automation": the token lists and the production order.
class ordered_grammar : public automaton_stage {
 public:
  explicit ordered_grammar(analysed_grammar analysed) : automaton_stage(analysed.release()) {}
};
[[nodiscard]] ordered_grammar order(analysed_grammar analysed, const trace_options& trace);

// The LR(1) states, each state's conflicts resolved and reported as its closure ends; with -l
// merged (the listings before merging first, with -U), or built directly.
class state_set : public automaton_stage {
 public:
  explicit state_set(ordered_grammar ordered) : automaton_stage(ordered.release()) {}
};
[[nodiscard]] state_set build_states(ordered_grammar ordered, const merge_options& merge,
                                     const listing_options& listings);

// Every state's actions in token order; with input_tokens the per-state input tokens.
class settled_automaton : public automaton_stage {
 public:
  explicit settled_automaton(state_set states) : automaton_stage(states.release()) {}
};
[[nodiscard]] settled_automaton settle_actions(state_set states, bool input_tokens);
