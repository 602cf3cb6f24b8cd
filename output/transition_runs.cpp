/*
 * Presents parser transitions as one run per state, whichever of two sources they come from. With
 * an automaton, the constructor makes a counting pass that fills the index, the total and the
 * value ranges, and later walks generate the rows again into reused scratch vectors. With a table
 * set, the ranges come from scanning the arrays and walks hand out pointers into them. The last
 * function appends the runs to caller-owned vectors for readers that need whole arrays.
 */
#include "output/transition_runs.h"

#include <algorithm>
#include <climits>

#include "automaton/automaton.h"

// The action cells of an automaton and a scratch row as long as the longest run's bound.
class transition_runs::cells {
 public:
  cells(const automaton& a, bool default_reductions)
      : a_(a), cells_(a), default_reductions_(default_reductions) {
    const token_table* tokens = a.grammar().tokens;
    unknown_ = tokens && tokens->unknown ? static_cast<int>(tokens->unknown->id) : 0;
    any_ = tokens && tokens->any ? static_cast<int>(tokens->any->id) : 0;
  }

  // Every run in state order, numbered from 0 in the flat arrays.
  template <class Visit>
  void walk(Visit&& visit) {
    int from = 0;
    transition_run r;
    tokens_.assign(1, unknown_);
    actions_.assign(1, 0);
    // The data pointers are taken afresh for each run because room may have moved the vectors.
    // Runs of 1, 3 and 2 entries start at 0, 1 and 4.
    const auto run = [&](int state, std::size_t n) {
      r.state = state;
      r.from = from;
      r.tokens = tokens_.data();
      r.actions = actions_.data();
      r.count = static_cast<int>(n);
      from += r.count;
      visit(r);
    };
    run(0, 1);
    for (const state* s : a_.states) {
      std::size_t n = 0;
      // A default reduction of -5 here gives tokens {any_, unknown_} and actions {-5, 0}, a count
      // of 2.
      if (default_reductions_ && s->lr_rank == 0 && s->default_reduction < 0) {
        room(2);
        tokens_[0] = any_;
        actions_[0] = s->default_reduction;
        n = 1;
      } else {
        // The extra slot is for the terminator, written at n after the cells.
        room(cells_.bound(s) + 1);
        n = cells_.of(s, tokens_.data(), actions_.data());
      }
      tokens_[n] = unknown_;
      actions_[n++] = 0;
      run(s->number, n);
    }
  }

 private:
  // Only grows the rows, so they may be longer than the current run; its count marks the end, not
  // the vector size.
  void room(std::size_t n) {
    if (tokens_.size() >= n) return;
    tokens_.resize(n);
    actions_.resize(n);
  }

  const automaton& a_;
  automaton::action_cells cells_;
  bool default_reductions_;
  int unknown_ = 0, any_ = 0;
  std::vector<int> tokens_, actions_;
};

transition_runs::transition_runs(const parser_tables& tables) : tables_(&tables) {
  present_ = tables.transition_tokens && tables.transition_actions && tables.transition_state_index;
  if (!present_) return;
  entries_ = std::max(tables.max_transition_tokens, 0);
  // The ranges of the whole arrays, whatever the index says of them.
  const int* const tokens = tables.transition_tokens;
  const int* const actions = tables.transition_actions;
  const int action_entries = std::max(tables.max_transition_actions, 0);
  // For an empty range minmax_element returns the end pointer, which must not be read; the bounds
  // then stay 0.
  if (entries_ > 0) {
    const auto bounds = std::minmax_element(tokens, tokens + entries_);
    low_token_ = *bounds.first, high_token_ = *bounds.second;
  }
  if (action_entries > 0) {
    const auto bounds = std::minmax_element(actions, actions + action_entries);
    low_action_ = *bounds.first, high_action_ = *bounds.second;
  }
}

transition_runs::transition_runs(const automaton& a, bool default_reductions)
    : cells_(std::make_unique<cells>(a, default_reductions)), present_(true) {
  index_.reserve(static_cast<std::size_t>(a.states.count()) + 2);
  // State 0's run has one entry even when the automaton lists no states, so these starting
  // extremes are replaced.
  int low_token = INT_MAX, high_token = INT_MIN, low_action = INT_MAX, high_action = INT_MIN;
  int end = 0;
  cells_->walk([&](const transition_run& r) {
    index_.push_back(r.from);
    for (int i = 0; i < r.count; ++i) {
      low_token = std::min(low_token, r.tokens[i]);
      high_token = std::max(high_token, r.tokens[i]);
      low_action = std::min(low_action, r.actions[i]);
      high_action = std::max(high_action, r.actions[i]);
    }
    end = r.from + r.count;
  });
  index_.push_back(end);
  entries_ = end;
  low_token_ = low_token, high_token_ = high_token, low_action_ = low_action, high_action_ = high_action;
}

transition_runs::~transition_runs() = default;

void transition_runs::each(const std::function<void(const transition_run&)>& visit) const { walk(visit); }

void transition_runs::walk(const std::function<void(const transition_run&)>& visit) const {
  if (cells_) {
    // Walks share one pair of scratch rows despite the const, so visit must not start another walk
    // on this object.
    cells_->walk(visit);
    return;
  }
  if (!present_) return;
  const parser_tables& t = *tables_;
  transition_run r;
  // An index of 0, 1, 4, 6 gives three runs with counts 1, 3 and 2; its last entry only closes the
  // last run.
  for (int s = 0; s + 1 < t.max_transition_state_index; ++s) {
    r.state = s;
    r.from = t.transition_state_index[s];
    r.tokens = t.transition_tokens + r.from;
    r.actions = t.transition_actions + r.from;
    r.count = t.transition_state_index[s + 1] - r.from;
    visit(r);
  }
}

parser_tables with_whole_transitions(const parser_tables& tables, const transition_runs* runs,
                                     whole_transitions& hold) {
  parser_tables t = tables;
  if (t.transition_tokens || !runs || !runs->present()) return t;
  // The runs are appended, so hold must come in empty or the entries would no longer match the
  // state index.
  hold.tokens.reserve(static_cast<std::size_t>(runs->entries()));
  hold.actions.reserve(static_cast<std::size_t>(runs->entries()));
  runs->each([&](const transition_run& r) {
    hold.tokens.insert(hold.tokens.end(), r.tokens, r.tokens + r.count);
    hold.actions.insert(hold.actions.end(), r.actions, r.actions + r.count);
  });
  // Taken after the last append, since growth can move the vectors.
  t.transition_tokens = hold.tokens.data();
  t.transition_actions = hold.actions.data();
  return t;
}
