// The automaton's stages as values, in the order a compile run takes them: the analysis returns
// an analysed grammar, ordering takes it and returns the ordered grammar (grammar_analysis.h),
// state construction reads that and returns the state set (canonical LR(1), merged with -l, or
// built directly over the LR(0) cores where the -l route allows it), and settling the actions
// takes the state set and returns the settled automaton that the lexers, the listings and the
// tables read.
//
// The grammar values are data of their own; the state set is one automaton object that reads
// the ordered grammar, which must outlive it. Each state value owns the automaton for its stage
// and is moved into the next, so that a stage only ever runs on what the one before returned.
// A moved-from value is empty.
#pragma once

#include <memory>

#include "automaton/automaton.h"
#include "automaton/grammar_analysis.h"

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
  friend class settled_automaton;
};

// The LR(1) states, each state's conflicts resolved and reported as its closure ends; with -l
// merged (the listings before merging first, with -U), or built directly. With log_conflicts,
// every conflict reported is kept for --explain and --report.
class state_set : public automaton_stage {
 public:
  explicit state_set(std::unique_ptr<automaton> a) : automaton_stage(std::move(a)) {}
};
[[nodiscard]] state_set build_states(const ordered_grammar& grammar, const merge_options& merge,
                                     const listing_options& listings, bool log_conflicts);

// Every state's actions in token order; with input_tokens the per-state input tokens.
class settled_automaton : public automaton_stage {
 public:
  explicit settled_automaton(state_set states) : automaton_stage(states.release()) {}
};
[[nodiscard]] settled_automaton settle_actions(state_set states, bool input_tokens);
