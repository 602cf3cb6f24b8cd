// Sections 2 and 3 (transition_tokens, transition_actions) run by run, for the writers that lay
// them out. A large automaton has tens of millions of entries, so from an automaton the runs are
// made state by state from its action cells each time they are walked, and the two arrays never
// exist whole; a table set that holds the arrays (loaded, or a test's) gives its runs from them.
// Either way the writers see the same runs in the same order.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/parser_tables.h"

class automaton;

// One state's run: its entries closed by the terminator {UNKNOWN, 0}.
struct transition_run {
  int state = 0;  // 0..N
  int from = 0;   // the run's first entry in the flat arrays (its state index entry)
  const int* tokens = nullptr;
  const int* actions = nullptr;
  int count = 0;  // entries, the terminator included
};

class transition_runs {
 public:
  // The runs of a table set's arrays: state s is transition_state_index[s] up to
  // transition_state_index[s + 1], for s below max_transition_state_index - 1. None when the set
  // has no arrays.
  explicit transition_runs(const parser_tables& tables);
  // The runs of a completed automaton: state 0's run {UNKNOWN, 0}, then every state in list order,
  // its live actions in ascending token id (with default_reductions, a state whose only actions
  // reduce by one production gets {ANY, -p} instead) and the terminator. A counting pass makes the
  // state index (N + 2 entries, the last one the number of entries) and the value ranges.
  transition_runs(const automaton& a, bool default_reductions);
  ~transition_runs();
  transition_runs(const transition_runs&) = delete;
  transition_runs& operator=(const transition_runs&) = delete;

  // False for a table set without the arrays.
  bool present() const { return present_; }
  // max_transition_tokens (and max_transition_actions).
  int entries() const { return entries_; }
  // The state index of an automaton's runs (empty for a table set's: the set holds it).
  const std::vector<int>& state_index() const { return index_; }
  // The lowest and highest token and action over all entries; 0 when there are none.
  int lowest_token() const { return low_token_; }
  int highest_token() const { return high_token_; }
  int lowest_action() const { return low_action_; }
  int highest_action() const { return high_action_; }

  // Every run in state order; the pointers hold only while visit runs.
  void each(const std::function<void(const transition_run&)>& visit) const;

 private:
  class cells;  // an automaton's action cells and their scratch rows
  void walk(const std::function<void(const transition_run&)>& visit) const;

  const parser_tables* tables_ = nullptr;
  std::unique_ptr<cells> cells_;
  bool present_ = false;
  int entries_ = 0;
  std::vector<int> index_;
  int low_token_ = 0, high_token_ = 0, low_action_ = 0, high_action_ = 0;
};

// The two whole arrays of a table set, for a reader that needs them (the parse engine's table
// preparation): a set that holds them is returned as it is; a compile run's set, which does not,
// gets them from its runs, kept in tokens and actions for as long as the returned set is read.
struct whole_transitions {
  std::vector<int> tokens, actions;
};
parser_tables with_whole_transitions(const parser_tables& tables, const transition_runs* runs,
                                     whole_transitions& hold);
