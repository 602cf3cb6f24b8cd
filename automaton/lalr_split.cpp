// The direct LALR(1) route for a grammar whose LALR(1) states have conflicts: the exact
// canonical states where the merge keeps them and on the way to them, the other classes
// folded as the merge folds them.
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
#include "support/app.h"
#include "support/text.h"
#include "automaton/lalr_route.h"

bool automaton::lalr_route::canonical_conflict(std::uint32_t i) {
  const core& c = cores[canon_core[i]];
  const std::uint32_t* kernel_sets = canon_sets.data() + canon_sets_at[i];
  std::vector<std::uint64_t>& shifted = shifted_set;
  std::vector<std::uint64_t>& reduced = reduced_set;
  shifted.assign(words, 0);
  reduced.assign(words, 0);
  for (std::uint32_t v : c.items) {
    const position& at = grammar.pos_[v];
    if (at.at && at.at->terminal) add_bit(shifted.data(), grammar.token_la_[at.at_index]);
  }
  for (std::size_t k = 0; k < c.items.size(); ++k) {
    if (grammar.pos_[c.items[k]].at) continue;
    lookaheads(c, k, kernel_sets, scratch.data());
    for (std::size_t w = 0; w < words; ++w) {
      if (scratch[w] & (shifted[w] | reduced[w])) return true;
      reduced[w] |= scratch[w];
    }
  }
  return false;
}

// Whether the built state s is canonical state i: the kernel items are the core's positions
// with the enumerated lookaheads, and no closure copied a kernel-flagged item.
bool automaton::lalr_route::matches(const state* s, std::uint32_t i) {
  if (s->stray_kernel || s->odd_kernel) return false;
  const core& c = cores[canon_core[i]];
  const std::uint32_t* kernel_sets = canon_sets.data() + canon_sets_at[i];
  std::size_t expected = 0;
  for (std::uint32_t k = 0; k < c.kernel; ++k) {
    const std::uint64_t* set = sets.get(kernel_sets[k]);
    for (std::size_t w = 0; w < words; ++w) expected += static_cast<std::size_t>(__builtin_popcountll(set[w]));
  }
  const std::uint32_t* ids = a.kernel_ids(s);
  if (static_cast<std::size_t>(s->kernel_count) != expected || (expected && !ids)) return false;
  if (++stamp == 0) {
    std::fill(slot_stamp.begin(), slot_stamp.end(), 0);
    stamp = 1;
  }
  for (std::uint32_t k = 0; k < c.kernel; ++k) {
    slot_stamp[c.items[k]] = stamp;
    slot_of[c.items[k]] = k;
  }
  for (std::size_t k = 0; k < expected; ++k) {
    item it;
    it.bits = ids[k] << 3;
    const std::uint32_t v = a.pos_index_of(it), l = a.la_of(it);
    if (slot_stamp[v] != stamp) return false;
    const std::uint64_t* set = sets.get(kernel_sets[slot_of[v]]);
    if (!(set[l / 64] >> (l % 64) & 1)) return false;
  }
  return true;
}

// The successor step of the walk for canonical state i (built as s): only the states that it
// creates in the canonical walk and that are needed, with the numbers they have there; those
// needed only on the way to exact ones keep just their kernel order.
void automaton::lalr_route::take_needed(state* s, std::uint32_t i, const std::vector<char>& needed,
                                        const std::vector<char>& exact, std::vector<state*>& built) {
  const core& c = cores[canon_core[i]];
  a.take_plan(s, [&](std::uint32_t t, std::uint32_t* ids, std::uint32_t count, std::uint64_t h) {
    const std::uint32_t g = go_to_of(c, t);
    if (g == ~0u) return;  // matches() of the successors finds the difference
    const std::uint32_t j = canon_edges[canon_edges_at[i] + g];
    if (canon_creator[j] != i || !needed[j] || built[j] || !passing_kernel[j].empty()) return;
    if (a.find_kernel(ids, count, h, true) != ~0u) return;  // an equal state exists: matches() fails for j
    if (!exact[j]) {
      std::vector<std::uint64_t>& kernel = passing_kernel[j];
      for (std::uint32_t k = 0; k < count; ++k) {
        item it;
        it.bits = ids[k] << 3;
        kernel.push_back((static_cast<std::uint64_t>(a.pos_index_of(it)) << 32) | a.la_of(it));
      }
      return;
    }
    want_successors_of(j, needed);
    built[j] = a.open_planned(ids, count, t, static_cast<std::int32_t>(j + 1));
  });
}

bool automaton::lalr_route::kernel_matches(std::uint32_t j, const std::vector<std::uint64_t>& kernel) {
  const core& c = cores[canon_core[j]];
  const std::uint32_t* kernel_sets = canon_sets.data() + canon_sets_at[j];
  std::size_t expected = 0;
  for (std::uint32_t k = 0; k < c.kernel; ++k) {
    const std::uint64_t* set = sets.get(kernel_sets[k]);
    for (std::size_t w = 0; w < words; ++w) expected += static_cast<std::size_t>(__builtin_popcountll(set[w]));
  }
  if (kernel.size() != expected) return false;
  if (++stamp == 0) {
    std::fill(slot_stamp.begin(), slot_stamp.end(), 0);
    stamp = 1;
  }
  for (std::uint32_t k = 0; k < c.kernel; ++k) {
    slot_stamp[c.items[k]] = stamp;
    slot_of[c.items[k]] = k;
  }
  for (const std::uint64_t e : kernel) {
    const std::uint32_t v = static_cast<std::uint32_t>(e >> 32), l = static_cast<std::uint32_t>(e);
    if (slot_stamp[v] != stamp) return false;
    const std::uint64_t* set = sets.get(kernel_sets[slot_of[v]]);
    if (!(set[l / 64] >> (l % 64) & 1)) return false;
  }
  return true;
}

// Canonical state i, needed only on the way: its closed items in order give the kernels of the
// needed states it makes, which are opened (exact ones) or passed on. What its successor step
// records of its reductions is recorded here.
bool automaton::lalr_route::pass_through(std::uint32_t i, const std::vector<char>& needed, const std::vector<char>& exact,
                                         std::vector<state*>& built) {
  const core& c = cores[canon_core[i]];
  for (std::uint32_t v : c.items) {
    const position& at = grammar.pos_[v];
    if (at.at) continue;
    production* p = a.prod_[at.prod];
    if (i + 1 > p->last_reduce_state) p->last_reduce_state = i + 1;
  }
  // per go-to of the core: the needed state it makes, whose kernel the closure fills in order
  std::vector<std::uint32_t> made(c.gotos.size(), ~0u);
  for (std::uint32_t g = 0; g < c.gotos.size(); ++g) {
    const std::uint32_t j = canon_edges[canon_edges_at[i] + g];
    if (canon_creator[j] != i || !needed[j] || built[j] || !passing_kernel[j].empty()) continue;
    made[g] = j;
    sink_of[c.gotos[g].token] = &passing_kernel[j];
  }
  if (std::count(made.begin(), made.end(), ~0u) == static_cast<std::ptrdiff_t>(made.size())) return true;
  closure_order(passing_kernel[i]);
  std::vector<std::uint64_t>().swap(passing_kernel[i]);
  for (const go_to& step : c.gotos) sink_of[step.token] = nullptr;
  // opened in the order the walk made them (their numbers), which is the order of their tokens
  // in the closed items, not that of the core's go-tos
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;  // state, go-to
  for (std::uint32_t g = 0; g < c.gotos.size(); ++g)
    if (made[g] != ~0u) order.emplace_back(made[g], g);
  std::sort(order.begin(), order.end());
  std::vector<std::uint32_t> ids;
  for (const auto& [j, g] : order) {
    if (!kernel_matches(j, passing_kernel[j])) return false;
    if (!exact[j]) continue;
    ids.clear();
    for (const std::uint64_t e : passing_kernel[j]) {
      const position& at = grammar.pos_[static_cast<std::uint32_t>(e >> 32)];
      ids.push_back(a.make_identity(at.prod, at.cursor, static_cast<std::uint32_t>(e), grammar.goal_scope_));
    }
    std::vector<std::uint64_t>().swap(passing_kernel[j]);
    want_successors_of(j, needed);
    built[j] = a.open_planned(ids.data(), static_cast<std::uint32_t>(ids.size()), c.gotos[g].token,
                              static_cast<std::int32_t>(j + 1));
  }
  return true;
}

bool automaton::lalr_route::build_needed(const std::vector<char>& needed, const std::vector<char>& exact,
                                         const std::vector<char>& conflicted, std::vector<state*>& built) {
  a.shift_reduce_conflicts = a.reduce_reduce_conflicts = a.total_conflicts = 0;
  built.assign(canon_core.size(), nullptr);
  passing_kernel.assign(canon_core.size(), std::vector<std::uint64_t>());
  shifted_position.assign(grammar.pos_.size(), ~0u);
  token_at.assign(grammar.pos_.size(), ~0u);
  sink_of.assign(grammar.token_index_.size(), nullptr);
  for (std::uint32_t v = 0; v < grammar.pos_.size(); ++v) {
    const position& at = grammar.pos_[v];
    if (!at.at) continue;
    token_at[v] = at.at_index;
    shifted_position[v] = grammar.pos_index(at.prod, grammar.skip_nulls(at.prod, at.cursor + 1));
  }
  // a state plans only the successors that it makes and that are needed
  a.plan_filtered_ = true;
  a.plan_wanted_.assign(grammar.token_index_.size(), 0);
  a.plan_wanted_mark_ = 0;
  want_successors_of(0, needed);
  built[0] = a.open_first_state();
  for (std::uint32_t i = 0; i < canon_core.size(); ++i) {
    if (!needed[i]) continue;
    if (i != 0 && !exact[i]) {
      if (passing_kernel[i].empty() || !pass_through(i, needed, exact, built)) {
        a.plan_filtered_ = false;
        return false;
      }
      continue;
    }
    if (!built[i] || !matches(built[i], i) || (built[i]->conflict_free == 0) != (conflicted[i] != 0)) {
      a.plan_filtered_ = false;
      return false;
    }
    take_needed(built[i], i, needed, exact, built);
  }
  a.plans_ = std::vector<std::vector<std::uint32_t>>();
  a.plan_filtered_ = false;
  return true;
}

// The state that the merge makes of the conflict-free canonical states of one core (members,
// in list order, rep the first): every item of the class once, in the order the merge leaves
// them once sorted by token: the items of rep, then those that each later member adds. A
// shift's item takes the target of the member that brought it; the first item of each token
// shifts (rep's), the others are inactive; every reduction is live, so that a reduce-reduce
// clash that only the merge makes keeps both reductions, the earlier member's first.
state* automaton::lalr_route::merged_state(std::uint32_t rep, const std::vector<std::uint32_t>& members,
                                           const std::vector<std::uint32_t>& final_serial) {
  const std::uint32_t ci = canon_core[rep];
  const core& c = cores[ci];
  state* s = new state;
  s->serial = a.next_serial_++;
  a.by_serial_.emplace_back(s);
  s->accessing_token = c.accessing;
  for (std::size_t g = 0; g < c.gotos.size(); ++g)
    s->transitions.push_back((static_cast<std::uint64_t>(c.gotos[g].token) << 32) |
                             (final_serial[canon_edges[canon_edges_at[rep] + g]] + 1));
  std::sort(s->transitions.begin(), s->transitions.end());
  struct keyed_item {
    std::uint32_t token_id;
    item it;
  };
  std::vector<keyed_item> keyed;
  std::vector<std::uint64_t> seen(c.items.size() * words, 0);
  item_go_tos(c, item_go_to);
  for (std::uint32_t m = 0; m < members.size(); ++m) {
    const std::uint32_t cs = members[m];
    const std::uint32_t* kernel_sets = canon_sets.data() + canon_sets_at[cs];
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const position& at = grammar.pos_[c.items[i]];
      lookaheads(c, i, kernel_sets, scratch.data());
      std::uint64_t* had = seen.data() + i * words;
      std::uint64_t any = 0;
      for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t fresh = scratch[w] & ~had[w];
        had[w] |= fresh;
        scratch[w] = fresh;
        any |= fresh;
      }
      if (!any) continue;  // every lookahead of this item came with an earlier member
      const std::uint64_t* own = i < c.kernel ? sets.get(kernel_sets[i]) : nullptr;
      std::uint32_t successor = 0;
      if (at.at) successor = final_serial[canon_edges[canon_edges_at[cs] + item_go_to[i]]] + 1;
      each_bit(scratch.data(), words, [&](std::uint32_t l) {
        item it;
        const bool kernel = own && (own[l / 64] >> (l % 64) & 1);
        it.bits = (a.make_identity(at.prod, at.cursor, l, grammar.goal_scope_) << 3) | item::active_bit | item::clean_bit |
                  (kernel ? item::kernel_bit : 0);
        it.successor = successor;
        if (kernel) ++s->kernel_count;
        keyed.push_back(keyed_item{at.at ? at.at->id : grammar.la_token_[l]->id, it});
      });
    }
  }
  // by token, then member: the items come member by member, so a stable count by token
  std::vector<std::uint32_t>& at = token_count;
  at.assign(grammar.tokens->tokens.count() + 2, 0);
  std::uint32_t top = 0;
  for (const keyed_item& k : keyed) {
    if (k.token_id + 2 > at.size()) at.resize(k.token_id + 2, 0);
    ++at[k.token_id + 1];
    top = std::max(top, k.token_id + 1);
  }
  for (std::uint32_t t = 1; t <= top; ++t) at[t] += at[t - 1];
  std::vector<std::uint32_t>& token_of_slot = slot_token;
  s->items.resize(keyed.size());
  token_of_slot.resize(keyed.size());
  for (const keyed_item& k : keyed) {
    token_of_slot[at[k.token_id]] = k.token_id;
    s->items[at[k.token_id]++] = k.it;
  }
  for (std::size_t k = 1; k < s->items.size(); ++k)
    if (s->items[k].successor != 0 && token_of_slot[k - 1] == token_of_slot[k])
      s->items[k].set_flag(item::active_bit, false);
  s->pinned = true;
  return s;
}

// For a grammar whose LALR(1) states have conflicts. The merge keeps every canonical state
// with a conflict as it is and folds the conflict-free states of each core into the first of
// them, so the result needs the exact canonical states only where they are kept, since their
// conflicts are reported and resolved over their own item lists, and on the way to them, since
// a state's item order comes from the state that made it. The other canonical states are only
// enumerated (core and kernel lookaheads): for their numbers, the classes, and the unions.
bool automaton::lalr_route::build_split(std::vector<state*>& clashing) {
  enumerate_canonical(false);
  const std::uint32_t n = static_cast<std::uint32_t>(canon_core.size());
  std::vector<char> conflicted(n, 0), needed(n, 0);
  for (std::uint32_t i = 0; i < n; ++i) conflicted[i] = canonical_conflict(i) ? 1 : 0;

  // The merge's classes: the conflict-free canonical states of each core, the first of them
  // taking in the others. A class whose union has two reductions on one token gets a conflict
  // step of its own after the merge, over the item list that the merge leaves, so that class
  // is built exactly and merged as the merge does it.
  std::vector<std::uint32_t> first_free(cores.size(), ~0u);
  std::vector<std::vector<std::uint32_t>> members(cores.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    if (conflicted[i]) continue;
    if (first_free[canon_core[i]] == ~0u) first_free[canon_core[i]] = i;
    members[canon_core[i]].push_back(i);
  }
  std::vector<char> clash(cores.size(), 0);
  {
    std::vector<std::uint32_t> united_sets;
    for (std::uint32_t ci = 0; ci < cores.size(); ++ci) {
      if (members[ci].size() < 2) continue;
      const core& c = cores[ci];
      united_sets.assign(c.kernel, 0);
      for (std::uint32_t m : members[ci])
        for (std::uint32_t k = 0; k < c.kernel; ++k) united_sets[k] = unite(united_sets[k], canon_sets[canon_sets_at[m] + k]);
      reduced_set.assign(words, 0);
      for (std::size_t k = 0; k < c.items.size() && !clash[ci]; ++k) {
        if (grammar.pos_[c.items[k]].at) continue;
        lookaheads(c, k, united_sets.data(), scratch.data());
        for (std::size_t w = 0; w < words; ++w) {
          if (scratch[w] & reduced_set[w]) clash[ci] = 1;
          reduced_set[w] |= scratch[w];
        }
      }
    }
  }
  auto exact = [&](std::uint32_t i) { return conflicted[i] || clash[canon_core[i]]; };
  needed[0] = 1;
  for (std::uint32_t i = 0; i < n; ++i)
    if (exact(i))
      for (std::uint32_t j = i; j != ~0u && !(needed[j] && j != i); j = canon_creator[j]) needed[j] = 1;
  std::vector<char> exact_state(n, 0);
  for (std::uint32_t i = 0; i < n; ++i) exact_state[i] = exact(i) ? 1 : 0;
  std::vector<state*> built;
  if (!build_needed(needed, exact_state, conflicted, built)) return false;

  std::vector<std::uint32_t> kept;  // canonical indexes, in list order
  for (std::uint32_t i = 0; i < n; ++i)
    if (conflicted[i] || first_free[canon_core[i]] == i) kept.push_back(i);
  // serials: the kept canonical states keep theirs (so do the exact classes' first states),
  // the other merged ones get new ones
  std::vector<std::uint32_t> serial_of(n, ~0u);
  std::uint32_t next_serial = a.next_serial_;
  for (std::uint32_t i : kept) serial_of[i] = exact(i) ? built[i]->serial : next_serial++;
  std::vector<std::uint32_t> final_serial(n);
  for (std::uint32_t i = 0; i < n; ++i)
    final_serial[i] = conflicted[i] ? serial_of[i] : serial_of[first_free[canon_core[i]]];
  // A built state's targets as the merge leaves them, its items (once resident) to match.
  auto redirect = [&](std::uint32_t i) {
    state* s = built[i];
    const core& c = cores[canon_core[i]];
    s->transitions.clear();
    for (std::size_t g = 0; g < c.gotos.size(); ++g)
      s->transitions.push_back((static_cast<std::uint64_t>(c.gotos[g].token) << 32) |
                               (final_serial[canon_edges[canon_edges_at[i] + g]] + 1));
    std::sort(s->transitions.begin(), s->transitions.end());
    if (s->resident) a.restore_item_order(s);
  };

  a.states.clear();
  std::int32_t number = 0;
  for (std::uint32_t i : kept) {
    state* s;
    if (conflicted[i]) {
      // as the merge leaves a kept state: canonical and compact, only its targets redirected
      redirect(i);
      s = built[i];
    } else if (clash[canon_core[i]]) {
      const std::vector<std::uint32_t>& class_members = members[canon_core[i]];
      for (std::uint32_t m : class_members) redirect(m);
      s = built[i];
      a.expand(s);
      s->pinned = true;
      for (std::size_t k = 1; k < class_members.size(); ++k) {
        state* b = built[class_members[k]];
        a.expand(b);
        a.merge_into(s, b);
      }
      a.indexed_ = nullptr;
      clashing.push_back(s);
    } else {
      s = merged_state(i, members[canon_core[i]], final_serial);
    }
    s->number = ++number;
    a.states.append(s);
  }
  a.next_state_number = number + 1;
  return true;
}
