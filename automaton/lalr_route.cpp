// The LALR(1) states (-l) built over the LR(0) cores, for a grammar whose LALR(1) automaton has
// no conflict at all: the same states, numbers, items, transitions and counts as the canonical
// LR(1) states followed by the merge, without building the canonical states.
//
// Why the result is the merge's. The items of a canonical state are a subset of the items of
// its merged state, so when no merged state has a conflict no canonical state has one either,
// and the merge folds every core class (the canonical states with one set of kernel positions)
// into its first state: a merged state holds the union of the items of its class. The first
// canonical state of each core is made by the successor walk of the first canonical state of
// an earlier core, and the order in which the walk meets positions and tokens depends only on
// the positions (every item of a position gives the same productions and the same shifts), so
// the merged numbering, which keeps the list order, is a breadth-first walk over the cores with
// the tokens in the order of first occurrence in the core's positions. The union of lookaheads
// over a class is what propagation over the cores gives; the canonical states themselves are
// still enumerated, but only as (core, kernel lookahead sets), to count them for the summary
// and to take the union from them.
//
// What it does not reproduce is the order of the items inside a merged state, which only the
// states listing (-s) and the listings before merging (-U) show, and the traces (-G, -P); the
// options leave those, and the trial merge (-ll), to the canonical construction and the merge
// (lalr_route_for). Every other output reads the items as a set: the live actions (one
// per token once the items are sorted by token), the transitions listing (grouped by target
// and by production), the input tokens, the ranks and default reductions.
// A grammar with scoped productions takes that route as well, and so does one where the start
// state's closure adds a goal item on EOS (the start state's kernel item itself) while the goal
// also occurs on a right-hand side other than at the front of its own productions: the closure
// memo then carries that item flagged as kernel into later states, which changes their cores.
#include <algorithm>
#include <cstddef>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "automaton/interning.h"
#include "automaton/kernel_index.h"
#include "support/app.h"
#include "support/text.h"
#include "automaton/lalr_route.h"

// The route is taken only where its states are those of the canonical construction and the
// merge in everything that can be seen: at level 1 (-ll tries merges one by one), outside the
// reference mode, with no -U listing, no -G trace and no -P meter (they follow the canonical
// construction step by step), no states listing (it shows the order of the items inside a
// state), no scoped productions (their closure phase is the canonical construction's) and no
// precedence (it reports and counts the conflicts it settles in the canonical states).
// With conflicts a merged state's items on one token can lead to different states, and the
// transitions listing shows them in the order that the item sort gives the merge's list: the
// split route needs -x off.
automaton::lalr_route_use automaton::lalr_route_for(const merge_options& options,
                                                    const listing_options& listings) const {
  if (options.level != 1 || options.reference || options.listings || options.trace.debug ||
      options.trace.progress || listings.states || grammar_.precedence)
    return lalr_route_use::none;
  // Precedence reports and counts the conflicts it settles in the canonical states, which this
  // route never builds: such a grammar takes the canonical states and the merge.
  if (grammar_.precedence) return lalr_route_use::none;
  for (const production* p : grammar_.productions->productions)
    if (p->has_scope) return lalr_route_use::none;
  return listings.transitions ? lalr_route_use::conflict_free : lalr_route_use::split;
}

// What a split build that gave up leaves behind: everything build_states sets up again.
void automaton::discard_states() {
  states.clear();
  by_serial_.clear();
  next_serial_ = 0;
  next_state_number = 1;
  indexed_ = nullptr;
  memo_.reset(new closure_memo);
  kernels_->clear();
  odd_kernel_states_.clear();
  odd_front_.clear();
  plans_.clear();
  resident_.clear();
  std::vector<item>().swap(spare_items_);
  kernel_seen_.clear();
  kernel_mark_ = 0;
  plan_filtered_ = false;
  shift_reduce_conflicts = reduce_reduce_conflicts = total_conflicts = 0;
}

namespace {
// What goes to std::cout while the split build runs, kept in one string (no copy to take it out).
class held_text : public std::streambuf {
 public:
  std::string text;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) text.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text.append(s, static_cast<std::size_t>(n));
    return n;
  }
};
}  // namespace

bool automaton::build_lalr_states(const merge_options& options, const listing_options& listings) {
  const lalr_route_use use = lalr_route_for(options, listings);
  if (use == lalr_route_use::none) return false;
  trace_ = options.trace;
  index_grammar();
  lalr_route route(*this);
  route.find_goal_positions();
  route.compute_first();
  if (!route.build_cores()) return false;
  route.propagate();
  if (!route.conflict_free()) {
    if (use != lalr_route_use::split) return false;
    // The conflict reports of the kept states go out only once the whole build has held.
    held_text reports;
    std::streambuf* const out = std::cout.rdbuf(&reports);
    bool held = false;
    std::vector<state*> clashing;
    try {
      held = route.build_split(clashing);
    } catch (...) {
      std::cout.rdbuf(out);
      print_text(reports.text);  // what the build had reported when it stopped
      throw;
    }
    std::cout.rdbuf(out);
    if (!held) {
      discard_states();
      return false;
    }
    print_text(reports.text);
    std::string().swap(reports.text);
    states_before_merge = static_cast<int>(route.canonical_count);
    states_after_merge = static_cast<int>(states.count());
    merge_count = states_before_merge - states_after_merge;
    print("%s: LALR merging states\n", app.name);
    // A merge that gives a state two live reductions on one token makes a reduce-reduce
    // conflict, reported for the merged state under its new number.
    for (state* s : clashing) resolve_conflicts(s, true);
    return true;
  }
  route.enumerate_canonical(true);
  // The union over the canonical states is the propagated set; the sets are kept once each, so
  // equal contents are equal ids. A difference would be a fault here: take the canonical route.
  if (route.merged != route.lalr) return false;
  route.make_states();
  int pairs = 0;
  for (state* s : states) pairs += resolve_conflicts(s, false);
  if (pairs) {
    // cannot happen after the check above; the canonical route starts from scratch
    states.clear();
    by_serial_.clear();
    next_serial_ = 0;
    next_state_number = 1;
    indexed_ = nullptr;
    return false;
  }
  shift_reduce_conflicts = reduce_reduce_conflicts = total_conflicts = 0;
  states_before_merge = static_cast<int>(route.canonical_count);
  states_after_merge = static_cast<int>(states.count());
  merge_count = states_before_merge - states_after_merge;
  print("%s: LALR merging states\n", app.name);
  return true;
}
