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
// (merge_options::direct). Every other output reads the items as a set: the live actions (one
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
#include "support/app.h"
#include "support/text.h"

struct automaton::lalr_route {
  explicit lalr_route(automaton& owner) : a(owner) {}

  // Lookahead sets of a fixed number of words, each content kept once; id 0 is the empty set.
  class set_pool {
   public:
    explicit set_pool(std::size_t words = 0) : words_(words), data_(words, 0), next_(1, 0) { head_.emplace(hash(data_.data()), 0); }
    std::uint32_t intern(const std::uint64_t* s) {
      const std::uint64_t h = hash(s);
      auto at = head_.find(h);
      if (at != head_.end())
        for (std::uint32_t id = at->second + 1; id; id = next_[id - 1])
          if (std::equal(s, s + words_, get(id - 1))) return id - 1;
      const std::uint32_t id = static_cast<std::uint32_t>(next_.size());
      data_.insert(data_.end(), s, s + words_);
      if (at != head_.end()) {
        next_.push_back(at->second + 1);
        at->second = id;
      } else {
        next_.push_back(0);
        head_.emplace(h, id);
      }
      return id;
    }
    // Valid until the next intern.
    const std::uint64_t* get(std::uint32_t id) const { return data_.data() + static_cast<std::size_t>(id) * words_; }

   private:
    std::uint64_t hash(const std::uint64_t* s) const {
      std::uint64_t h = 0x9e3779b97f4a7c15ULL;
      for (std::size_t w = 0; w < words_; ++w) h = mix64(h ^ s[w]) + w;
      return h;
    }
    std::size_t words_;
    std::vector<std::uint64_t> data_;
    std::unordered_map<std::uint64_t, std::uint32_t> head_;  // hash -> the latest id with it
    std::vector<std::uint32_t> next_;  // id -> id + 1 of the previous one with the same hash, 0 none
  };

  // One LR(0) core: its positions and what its closure and successor walk make of them.
  struct go_to {
    std::uint32_t token = 0;             // token index
    std::uint32_t target = 0;            // core
    std::vector<std::uint32_t> sources;  // per kernel item of the target: the item it comes from
  };
  struct core {
    std::vector<std::uint32_t> items;  // positions: the kernel, then the closure in order
    std::uint32_t kernel = 0;
    token* accessing = nullptr;
    std::vector<go_to> gotos;  // in the order of the successor walk
    // Per item: the lookaheads the closure gives it whatever the kernel's are (a set id), and
    // the kernel items whose lookaheads it inherits (passed[passed_at[i] .. passed_at[i + 1]]).
    std::vector<std::uint32_t> spontaneous;
    std::vector<std::uint32_t> passed_at, passed;
  };

  automaton& a;
  std::size_t words = 0;  // of one lookahead set
  set_pool sets;
  std::vector<std::uint32_t> nonterminal_slot;  // token index -> row of first_of_nonterminal
  std::vector<std::uint64_t> first_of_nonterminal;
  std::vector<std::uint32_t> first_of_rest;  // per position: FIRST of the rest of its production, ~0 unknown
  std::vector<char> nullable_rest;           // per position: that rest derives the empty string
  std::vector<core> cores;
  std::vector<std::size_t> kernel_at;   // per core: the index of its first kernel item below
  std::vector<std::uint32_t> lalr;      // per kernel item: its lookaheads by propagation
  std::vector<std::uint32_t> merged;    // per kernel item: the union over its canonical states
  std::uint64_t canonical_count = 0;
  // The canonical states that enumerate_canonical finds, in creation order: core, the offset of
  // its kernel set ids in canon_sets, the state whose successor walk made it (~0 for the start
  // state), and the offset in canon_edges of its targets, one per go-to of its core.
  std::vector<std::uint32_t> canon_core, canon_sets_at, canon_creator, canon_edges_at;
  std::vector<std::uint32_t> canon_sets, canon_edges;
  // The order of a canonical state's kernel positions is that of the state that made it, which
  // need not be the order of its core's first maker; the closure's order of positions, and so
  // the order in which the walk makes its successors, follows from it. A variant is a core
  // with one such order: its go-tos in walk order and, per go-to, the variant it makes.
  struct variant {
    std::uint32_t core = 0;
    std::vector<std::uint32_t> walk;          // go-to indexes of the core, in walk order
    std::vector<std::uint32_t> child;         // per go-to: the variant of the state it makes, ~0 unknown
    std::vector<std::vector<std::uint32_t>> kernels;  // per go-to: its kernel positions in order
  };
  std::vector<variant> variants;
  std::map<std::vector<std::uint32_t>, std::uint32_t> variant_ids;  // core, then kernel positions
  std::vector<std::uint32_t> canon_variant;
  std::uint32_t variant_for(std::uint32_t ci, const std::vector<std::uint32_t>& kernel_order);
  std::vector<std::uint64_t> scratch, united;  // working sets (united: of unite alone)
  std::vector<std::uint64_t> shifted_set, reduced_set;  // of canonical_conflict
  std::vector<std::uint32_t> token_count, slot_token;     // of merged_state
  // close_core: per position, the item it is in the core being closed (valid at stamp)
  std::vector<std::uint32_t> slot_stamp, slot_of;
  std::uint32_t stamp = 0;

  static void add_to(std::uint64_t* to, const std::uint64_t* from, std::size_t n) {
    for (std::size_t w = 0; w < n; ++w) to[w] |= from[w];
  }
  void add_bit(std::uint64_t* to, std::uint32_t bit) const { to[bit / 64] |= 1ULL << (bit % 64); }
  std::uint32_t unite(std::uint32_t x, std::uint32_t y) {
    if (x == y || y == 0) return x;
    if (x == 0) return y;
    united.assign(sets.get(x), sets.get(x) + words);
    add_to(united.data(), sets.get(y), words);
    return sets.intern(united.data());
  }

  // The index of the lowest set bit of a non-zero word (de Bruijn multiplication).
  static std::uint32_t lowest_bit(std::uint64_t bits) {
    static const std::uint8_t index[64] = {
        0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,  62, 55, 59, 36, 53, 51,
        43, 22, 45, 39, 33, 30, 24, 18, 12, 5,  63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21,
        44, 32, 23, 11, 46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};
    return index[((bits & (~bits + 1)) * 0x03f79d71b4cb0a89ULL) >> 58];
  }
  // Calls f(bit) for every set bit of the n words at s, in ascending order.
  template <class F>
  static void each_bit(const std::uint64_t* s, std::size_t n, F f) {
    for (std::size_t w = 0; w < n; ++w)
      for (std::uint64_t bits = s[w]; bits; bits &= bits - 1)
        f(static_cast<std::uint32_t>(w * 64 + lowest_bit(bits)));
  }

  bool goal_at_fronts_only = true;  // the goal occurs only first in its own productions
  bool eligible();
  // Whether the start state's closure would hand its kernel flag to later states (see above).
  bool goal_items_stray(const std::vector<std::uint32_t>& edge_from, const std::vector<std::uint32_t>& edge_to,
                        const std::vector<std::uint32_t>& edge_rest);
  void compute_first();
  std::uint32_t first_of(std::uint32_t position);
  bool build_cores();
  bool close_core(core& c, std::vector<std::uint32_t>& edge_from, std::vector<std::uint32_t>& edge_to,
                  std::vector<std::uint32_t>& edge_rest);
  void inherit(core& c, const std::vector<std::uint32_t>& edge_from, const std::vector<std::uint32_t>& edge_to,
               const std::vector<std::uint32_t>& edge_rest);
  // The lookaheads of item i of core c into out, given the set ids of its kernel items.
  void lookaheads(const core& c, std::size_t i, const std::uint32_t* kernel_sets, std::uint64_t* out) const;
  void propagate();
  bool conflict_free();
  void enumerate_canonical();
  void make_states();

  // --- with conflicts: canonical states only where they are kept or lead to kept ones ---
  // Whether canonical state i has a conflict: a reduction's lookahead shifted or reduced too.
  bool canonical_conflict(std::uint32_t i);
  // The states that the merge leaves; clashing: the merged states whose own conflict step
  // (after the merge) has reduce-reduce clashes to settle.
  bool build_split(std::vector<state*>& clashing);
  // The canonical states that the merge keeps or that lead to them, built exactly (their
  // conflicts reported); false when one of them is not what the enumeration says.
  bool build_needed(const std::vector<char>& needed, const std::vector<char>& conflicted,
                    std::vector<state*>& built);
  void take_needed(state* s, std::uint32_t i, const std::vector<char>& needed, std::vector<state*>& built);
  bool matches(const state* s, std::uint32_t i);
  // Marks the tokens of the successors that canonical state i makes and that are needed.
  void want_successors_of(std::uint32_t i, const std::vector<char>& needed) {
    if (++a.plan_wanted_mark_ == 0) {
      std::fill(a.plan_wanted_.begin(), a.plan_wanted_.end(), 0);
      a.plan_wanted_mark_ = 1;
    }
    const core& c = cores[canon_core[i]];
    a.plan_wanted_count_ = 0;
    for (std::size_t g = 0; g < c.gotos.size(); ++g) {
      const std::uint32_t j = canon_edges[canon_edges_at[i] + g];
      if (canon_creator[j] == i && needed[j]) {
        a.plan_wanted_[c.gotos[g].token] = a.plan_wanted_mark_;
        ++a.plan_wanted_count_;
      }
    }
  }
  state* merged_state(std::uint32_t rep, const std::vector<std::uint32_t>& members,
                      const std::vector<std::uint32_t>& final_serial);
  std::uint32_t go_to_of(const core& c, std::uint32_t token) const {
    for (std::uint32_t g = 0; g < c.gotos.size(); ++g)
      if (c.gotos[g].token == token) return g;
    return ~0u;
  }
};

bool automaton::lalr_route::eligible() {
  const std::uint32_t goal_index = a.token_index_.at(a.goal);
  for (std::uint32_t k = 0; k < a.prod_.size(); ++k) {
    const production* p = a.prod_[k];
    if (p->has_scope) return false;
    for (std::uint32_t c = 1; c < p->tokens.count(); ++c)
      if (p->tokens.get(c) == a.goal && (a.lhs_of_[k] != goal_index || c != a.skip_nulls(k, 1)))
        goal_at_fronts_only = false;
  }
  return true;
}

// The start state's kernel items are the goal's productions on EOS. A closure step of the start
// state that adds one of them again records it, kernel flag and all, in the memo run that later
// states copy. With the goal only at the front of its own productions no later state closes
// the goal, so no later state copies such a run.
bool automaton::lalr_route::goal_items_stray(const std::vector<std::uint32_t>& edge_from,
                                             const std::vector<std::uint32_t>& edge_to,
                                             const std::vector<std::uint32_t>& edge_rest) {
  if (goal_at_fronts_only) return false;
  const core& c = cores[0];
  const std::uint32_t eos = a.la_index_.at(a.tokens->eos);
  std::fill(scratch.begin(), scratch.end(), 0);
  add_bit(scratch.data(), eos);
  const std::vector<std::uint32_t> kernel_sets(c.kernel, sets.intern(scratch.data()));
  auto has_eos = [&](const std::uint64_t* set) { return (set[eos / 64] >> (eos % 64) & 1) != 0; };
  for (std::size_t e = 0; e < edge_to.size(); ++e) {
    if (edge_to[e] >= c.kernel) continue;
    if (has_eos(sets.get(first_of(edge_rest[e])))) return true;
    if (!nullable_rest[edge_rest[e]]) continue;
    lookaheads(c, edge_from[e], kernel_sets.data(), scratch.data());
    if (has_eos(scratch.data())) return true;
  }
  return false;
}

// FIRST as the closure's walk finds it: a terminal is itself, the null token nothing, a
// non-terminal what its productions begin with; a nullable token lets the walk go on.
void automaton::lalr_route::compute_first() {
  words = (a.nla_ + 63) / 64;
  sets = set_pool(words);
  scratch.assign(words, 0);
  nonterminal_slot.assign(a.token_index_.size(), ~0u);
  std::uint32_t rows = 0;
  for (std::uint32_t k = 0; k < a.prod_.size(); ++k)
    if (nonterminal_slot[a.lhs_of_[k]] == ~0u) nonterminal_slot[a.lhs_of_[k]] = rows++;
  first_of_nonterminal.assign(static_cast<std::size_t>(rows) * words, 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t k = 0; k < a.prod_.size(); ++k) {
      const production* p = a.prod_[k];
      std::uint64_t* to = first_of_nonterminal.data() + static_cast<std::size_t>(nonterminal_slot[a.lhs_of_[k]]) * words;
      for (std::uint32_t c = 1; c < p->tokens.count(); ++c) {
        const position& at = a.pos_[a.pos_index(k, c)];
        if (at.at == a.tokens->null) {
        } else if (at.at->terminal) {
          const std::uint32_t la = a.token_la_[at.at_index];
          if (!(to[la / 64] >> (la % 64) & 1)) changed = true;
          add_bit(to, la);
        } else if (nonterminal_slot[at.at_index] != ~0u) {
          const std::uint64_t* from = first_of_nonterminal.data() + static_cast<std::size_t>(nonterminal_slot[at.at_index]) * words;
          for (std::size_t w = 0; w < words; ++w)
            if (from[w] & ~to[w]) {
              changed = true;
              to[w] |= from[w];
            }
        }
        if (!at.at->nullable) break;
      }
    }
  }
  first_of_rest.assign(a.pos_.size(), ~0u);
  nullable_rest.assign(a.pos_.size(), 0);
  for (std::uint32_t k = 0; k < a.prod_.size(); ++k) {
    const production* p = a.prod_[k];
    nullable_rest[a.pos_index(k, p->tokens.count())] = 1;
    for (std::uint32_t c = p->tokens.count(); c-- > 1;) {
      const std::uint32_t v = a.pos_index(k, c);
      nullable_rest[v] = a.pos_[v].at->nullable && nullable_rest[v + 1];
    }
  }
}

std::uint32_t automaton::lalr_route::first_of(std::uint32_t v) {
  if (first_of_rest[v] != ~0u) return first_of_rest[v];
  std::fill(scratch.begin(), scratch.end(), 0);
  for (std::uint32_t u = v;; ++u) {
    const position& at = a.pos_[u];
    if (!at.at) break;
    if (at.at == a.tokens->null) {
    } else if (at.at->terminal) {
      add_bit(scratch.data(), a.token_la_[at.at_index]);
    } else if (nonterminal_slot[at.at_index] != ~0u) {
      add_to(scratch.data(), first_of_nonterminal.data() + static_cast<std::size_t>(nonterminal_slot[at.at_index]) * words,
             words);
    }
    if (!at.at->nullable) break;
  }
  return first_of_rest[v] = sets.intern(scratch.data());
}

// The closure over positions: every production of the non-terminal at a dot, in order, once.
// An edge (from, to, rest) is one production added by one item, rest being the position after
// the non-terminal. False when an edge would give its production no lookahead at all (nothing
// here relies on that never happening).
bool automaton::lalr_route::close_core(core& c, std::vector<std::uint32_t>& edge_from,
                                       std::vector<std::uint32_t>& edge_to, std::vector<std::uint32_t>& edge_rest) {
  edge_from.clear();
  edge_to.clear();
  edge_rest.clear();
  if (slot_stamp.size() != a.pos_.size()) {
    slot_stamp.assign(a.pos_.size(), 0);
    slot_of.assign(a.pos_.size(), 0);
  }
  if (++stamp == 0) {
    std::fill(slot_stamp.begin(), slot_stamp.end(), 0);
    stamp = 1;
  }
  for (std::uint32_t i = 0; i < c.items.size(); ++i) {
    slot_stamp[c.items[i]] = stamp;
    slot_of[c.items[i]] = i;
  }
  for (std::uint32_t i = 0; i < c.items.size(); ++i) {
    const position& at = a.pos_[c.items[i]];
    if (!at.at || at.at->terminal) continue;
    const std::uint32_t rest = a.pos_index(at.prod, at.cursor + 1);
    for (std::uint32_t p : a.prods_of_lhs_[at.at_index]) {
      if (first_of(rest) == 0 && !nullable_rest[rest]) return false;
      const std::uint32_t y = a.pos_index(p, a.skip_nulls(p, 1));
      if (slot_stamp[y] != stamp) {
        slot_stamp[y] = stamp;
        slot_of[y] = static_cast<std::uint32_t>(c.items.size());
        c.items.push_back(y);
      }
      edge_from.push_back(i);
      edge_to.push_back(slot_of[y]);
      edge_rest.push_back(rest);
    }
  }
  return true;
}

// The spontaneous lookaheads and the inherited kernel items of every item of a core.
void automaton::lalr_route::inherit(core& c, const std::vector<std::uint32_t>& edge_from,
                                    const std::vector<std::uint32_t>& edge_to,
                                    const std::vector<std::uint32_t>& edge_rest) {
  const std::size_t n = c.items.size();
  c.spontaneous.assign(n, 0);
  std::vector<std::vector<std::uint32_t>> from_kernel(n);  // sorted kernel item numbers
  for (std::uint32_t j = 0; j < c.kernel; ++j) from_kernel[j].push_back(j);
  std::vector<std::uint32_t> edge_at(n + 1, 0);
  for (std::uint32_t f : edge_from) ++edge_at[f + 1];
  for (std::size_t i = 0; i < n; ++i) edge_at[i + 1] += edge_at[i];
  for (std::size_t e = 0; e < edge_to.size(); ++e)
    c.spontaneous[edge_to[e]] = unite(c.spontaneous[edge_to[e]], first_of(edge_rest[e]));
  std::vector<std::uint32_t> work, both;
  std::vector<char> queued(n, 1);
  for (std::size_t i = n; i-- > 0;) work.push_back(static_cast<std::uint32_t>(i));
  while (!work.empty()) {
    const std::uint32_t x = work.back();
    work.pop_back();
    queued[x] = 0;
    for (std::uint32_t e = edge_at[x]; e < edge_at[x + 1]; ++e) {
      if (!nullable_rest[edge_rest[e]]) continue;
      const std::uint32_t y = edge_to[e];
      const std::uint32_t s = unite(c.spontaneous[y], c.spontaneous[x]);
      bool changed = s != c.spontaneous[y];
      c.spontaneous[y] = s;
      both.clear();
      std::set_union(from_kernel[y].begin(), from_kernel[y].end(), from_kernel[x].begin(), from_kernel[x].end(),
                     std::back_inserter(both));
      if (both.size() != from_kernel[y].size()) {
        from_kernel[y].swap(both);
        changed = true;
      }
      if (changed && !queued[y]) {
        queued[y] = 1;
        work.push_back(y);
      }
    }
  }
  c.passed_at.assign(1, 0);
  c.passed.clear();
  for (std::size_t i = 0; i < n; ++i) {
    c.passed.insert(c.passed.end(), from_kernel[i].begin(), from_kernel[i].end());
    c.passed_at.push_back(static_cast<std::uint32_t>(c.passed.size()));
  }
}

void automaton::lalr_route::lookaheads(const core& c, std::size_t i, const std::uint32_t* kernel_sets,
                                       std::uint64_t* out) const {
  const std::uint64_t* own = sets.get(c.spontaneous[i]);
  std::copy(own, own + words, out);
  for (std::uint32_t k = c.passed_at[i]; k < c.passed_at[i + 1]; ++k) add_to(out, sets.get(kernel_sets[c.passed[k]]), words);
}

// The cores breadth first, as the successor walk meets them.
bool automaton::lalr_route::build_cores() {
  std::map<std::vector<std::uint32_t>, std::uint32_t> core_of_kernel;
  core start;
  for (std::uint32_t p : a.prods_of_lhs_[a.token_index_.at(a.goal)])
    start.items.push_back(a.pos_index(p, a.skip_nulls(p, 1)));
  start.kernel = static_cast<std::uint32_t>(start.items.size());
  start.accessing = a.tokens->start;
  {
    std::vector<std::uint32_t> key = start.items;
    std::sort(key.begin(), key.end());
    core_of_kernel.emplace(std::move(key), 0);
  }
  cores.push_back(std::move(start));
  std::vector<std::uint32_t> edge_from, edge_to, edge_rest;
  std::vector<std::uint32_t> token_goto(a.token_index_.size(), ~0u);
  std::vector<std::uint32_t> source_of(a.pos_.size(), 0);  // kernel position -> item it shifts from
  for (std::size_t ci = 0; ci < cores.size(); ++ci) {
    if (!close_core(cores[ci], edge_from, edge_to, edge_rest)) return false;
    inherit(cores[ci], edge_from, edge_to, edge_rest);
    if (ci == 0 && goal_items_stray(edge_from, edge_to, edge_rest)) return false;
    // the tokens in order of first occurrence, each with the items that shift it
    std::vector<std::uint32_t> tokens_in_order;
    std::vector<std::vector<std::uint32_t>> shifting;
    for (std::uint32_t i = 0; i < cores[ci].items.size(); ++i) {
      const position& at = a.pos_[cores[ci].items[i]];
      if (!at.at) continue;
      if (token_goto[at.at_index] == ~0u) {
        token_goto[at.at_index] = static_cast<std::uint32_t>(tokens_in_order.size());
        tokens_in_order.push_back(at.at_index);
        shifting.emplace_back();
      }
      shifting[token_goto[at.at_index]].push_back(i);
    }
    for (std::uint32_t t : tokens_in_order) token_goto[t] = ~0u;
    for (std::size_t g = 0; g < tokens_in_order.size(); ++g) {
      std::vector<std::uint32_t> kernel;
      for (std::uint32_t i : shifting[g]) {
        const position& at = a.pos_[cores[ci].items[i]];
        kernel.push_back(a.pos_index(at.prod, a.skip_nulls(at.prod, at.cursor + 1)));
      }
      std::vector<std::uint32_t> key = kernel;
      std::sort(key.begin(), key.end());
      auto ins = core_of_kernel.emplace(std::move(key), static_cast<std::uint32_t>(cores.size()));
      if (ins.second) {
        core next;
        next.items = kernel;
        next.kernel = static_cast<std::uint32_t>(kernel.size());
        next.accessing = a.token_of_index(tokens_in_order[g]);
        cores.push_back(std::move(next));
      }
      go_to step;
      step.token = tokens_in_order[g];
      step.target = ins.first->second;
      // the target's kernel order is that of the core that made it first
      for (std::size_t k = 0; k < kernel.size(); ++k) source_of[kernel[k]] = shifting[g][k];
      const std::vector<std::uint32_t>& target_kernel = cores[step.target].items;
      for (std::uint32_t k = 0; k < cores[step.target].kernel; ++k) step.sources.push_back(source_of[target_kernel[k]]);
      cores[ci].gotos.push_back(std::move(step));
    }
  }
  kernel_at.assign(cores.size() + 1, 0);
  for (std::size_t ci = 0; ci < cores.size(); ++ci) kernel_at[ci + 1] = kernel_at[ci] + cores[ci].kernel;
  return true;
}

// The LALR(1) lookaheads of the kernel items: the start state's are EOS, and each successor's
// kernel items take what their items in the predecessor have, until nothing changes.
void automaton::lalr_route::propagate() {
  lalr.assign(kernel_at.back(), 0);
  std::fill(scratch.begin(), scratch.end(), 0);
  add_bit(scratch.data(), a.la_index_.at(a.tokens->eos));
  const std::uint32_t eos = sets.intern(scratch.data());
  std::fill(lalr.begin(), lalr.begin() + cores[0].kernel, eos);
  std::vector<std::uint32_t> work{0};
  std::vector<char> queued(cores.size(), 0);
  queued[0] = 1;
  for (std::size_t next = 0; next < work.size(); ++next) {
    const std::uint32_t ci = work[next];
    queued[ci] = 0;
    const core& c = cores[ci];
    for (const go_to& step : c.gotos) {
      bool changed = false;
      for (std::size_t k = 0; k < step.sources.size(); ++k) {
        std::uint32_t& to = lalr[kernel_at[step.target] + k];
        lookaheads(c, step.sources[k], lalr.data() + kernel_at[ci], scratch.data());
        add_to(scratch.data(), sets.get(to), words);
        const std::uint32_t now = sets.intern(scratch.data());
        if (now != to) {
          to = now;
          changed = true;
        }
      }
      if (changed && !queued[step.target]) {
        queued[step.target] = 1;
        work.push_back(step.target);
      }
    }
  }
}

// No two reductions of a core share a lookahead, and no reduction's lookahead is shifted.
bool automaton::lalr_route::conflict_free() {
  std::vector<std::uint64_t> shifted(words), reduced(words);
  for (std::size_t ci = 0; ci < cores.size(); ++ci) {
    const core& c = cores[ci];
    std::fill(shifted.begin(), shifted.end(), 0);
    std::fill(reduced.begin(), reduced.end(), 0);
    for (std::uint32_t v : c.items) {
      const position& at = a.pos_[v];
      if (at.at && at.at->terminal) add_bit(shifted.data(), a.token_la_[at.at_index]);
    }
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      if (a.pos_[c.items[i]].at) continue;
      lookaheads(c, i, lalr.data() + kernel_at[ci], scratch.data());
      for (std::size_t w = 0; w < words; ++w) {
        if (scratch[w] & (shifted[w] | reduced[w])) return false;
        reduced[w] |= scratch[w];
      }
    }
  }
  return true;
}

// The variant of core ci whose kernel positions come in the given order: the closure over
// positions from that order, its tokens in order of first occurrence, and for each the order
// of the positions it shifts into.
std::uint32_t automaton::lalr_route::variant_for(std::uint32_t ci, const std::vector<std::uint32_t>& kernel_order) {
  std::vector<std::uint32_t> key;
  key.reserve(kernel_order.size() + 1);
  key.push_back(ci);
  key.insert(key.end(), kernel_order.begin(), kernel_order.end());
  const auto ins = variant_ids.emplace(std::move(key), static_cast<std::uint32_t>(variants.size()));
  if (!ins.second) return ins.first->second;
  const core& c = cores[ci];
  if (++stamp == 0) {
    std::fill(slot_stamp.begin(), slot_stamp.end(), 0);
    stamp = 1;
  }
  std::vector<std::uint32_t> items(kernel_order);
  for (std::uint32_t v : items) slot_stamp[v] = stamp;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const position& at = a.pos_[items[i]];
    if (!at.at || at.at->terminal) continue;
    for (std::uint32_t p : a.prods_of_lhs_[at.at_index]) {
      const std::uint32_t y = a.pos_index(p, a.skip_nulls(p, 1));
      if (slot_stamp[y] == stamp) continue;
      slot_stamp[y] = stamp;
      items.push_back(y);
    }
  }
  variant v;
  v.core = ci;
  v.child.assign(c.gotos.size(), ~0u);
  std::vector<std::vector<std::uint32_t>> kernels(c.gotos.size());
  for (std::uint32_t y : items) {
    const position& at = a.pos_[y];
    if (!at.at) continue;
    const std::uint32_t g = go_to_of(c, at.at_index);
    if (kernels[g].empty()) v.walk.push_back(g);
    kernels[g].push_back(a.pos_index(at.prod, a.skip_nulls(at.prod, at.cursor + 1)));
  }
  v.kernels = std::move(kernels);
  variants.push_back(std::move(v));
  return ins.first->second;
}

// The canonical states as (core, the lookahead sets of its kernel items), reached from the
// start state in the order the canonical walk creates them: their number, their targets, and
// per core the union of their kernel sets.
void automaton::lalr_route::enumerate_canonical() {
  merged.assign(kernel_at.back(), 0);
  canon_core.clear();
  canon_sets_at.clear();
  canon_creator.clear();
  canon_edges_at.clear();
  canon_sets.clear();
  canon_edges.clear();
  // The states found, by (core, kernel set ids): open addressing over their indexes + 1.
  std::vector<std::uint32_t> slots(1024, 0);
  std::vector<std::uint64_t> slot_hash(1024, 0);
  std::size_t used = 0;
  canon_variant.clear();
  auto hash_of = [](std::uint32_t ci, const std::vector<std::uint32_t>& ids) {
    std::uint64_t h = mix64(ci + 0x9e3779b97f4a7c15ULL);
    for (std::uint32_t id : ids) h = mix64(h ^ id) + 1;
    return h;
  };
  auto place = [&](std::uint64_t h, std::uint32_t entry) {
    std::size_t at = static_cast<std::size_t>(h) & (slots.size() - 1);
    while (slots[at]) at = (at + 1) & (slots.size() - 1);
    slots[at] = entry;
    slot_hash[at] = h;
  };
  auto reach = [&](std::uint32_t ci, const std::vector<std::uint32_t>& ids, std::uint32_t creator,
                   std::uint32_t order) {
    const std::uint64_t h = hash_of(ci, ids);
    for (std::size_t at = static_cast<std::size_t>(h) & (slots.size() - 1); slots[at];
         at = (at + 1) & (slots.size() - 1)) {
      if (slot_hash[at] != h) continue;
      const std::uint32_t i = slots[at] - 1;
      if (canon_core[i] == ci && std::equal(ids.begin(), ids.end(), canon_sets.begin() + canon_sets_at[i])) return i;
    }
    const std::uint32_t i = static_cast<std::uint32_t>(canon_core.size());
    canon_core.push_back(ci);
    canon_sets_at.push_back(static_cast<std::uint32_t>(canon_sets.size()));
    canon_sets.insert(canon_sets.end(), ids.begin(), ids.end());
    canon_creator.push_back(creator);
    canon_variant.push_back(order);
    for (std::size_t k = 0; k < ids.size(); ++k) merged[kernel_at[ci] + k] = unite(merged[kernel_at[ci] + k], ids[k]);
    if (2 * (++used) > slots.size()) {
      std::vector<std::uint32_t> old_slots(2 * slots.size(), 0);
      std::vector<std::uint64_t> old_hash(2 * slots.size(), 0);
      old_slots.swap(slots);
      old_hash.swap(slot_hash);
      for (std::size_t k = 0; k < old_slots.size(); ++k)
        if (old_slots[k]) place(old_hash[k], old_slots[k]);
    }
    place(h, i + 1);
    return i;
  };
  const std::uint32_t start_variant =
      variant_for(0, std::vector<std::uint32_t>(cores[0].items.begin(), cores[0].items.begin() + cores[0].kernel));
  reach(0, std::vector<std::uint32_t>(lalr.begin(), lalr.begin() + cores[0].kernel), ~0u, start_variant);
  std::vector<std::uint32_t> kernel_sets, ids;
  for (std::uint32_t i = 0; i < canon_core.size(); ++i) {
    const core& c = cores[canon_core[i]];
    const std::uint32_t vi = canon_variant[i];
    kernel_sets.assign(canon_sets.begin() + canon_sets_at[i], canon_sets.begin() + canon_sets_at[i] + c.kernel);
    canon_edges_at.push_back(static_cast<std::uint32_t>(canon_edges.size()));
    canon_edges.resize(canon_edges.size() + c.gotos.size());
    for (std::size_t w = 0; w < variants[vi].walk.size(); ++w) {
      const std::uint32_t g = variants[vi].walk[w];
      if (variants[vi].child[g] == ~0u) {
        const std::uint32_t child = variant_for(c.gotos[g].target, variants[vi].kernels[g]);
        variants[vi].child[g] = child;
      }
      const go_to& step = c.gotos[g];
      ids.clear();
      for (std::uint32_t source : step.sources) {
        lookaheads(c, source, kernel_sets.data(), scratch.data());
        ids.push_back(sets.intern(scratch.data()));
      }
      canon_edges[canon_edges_at[i] + g] = reach(step.target, ids, i, variants[vi].child[g]);
    }
  }
  canon_edges_at.push_back(static_cast<std::uint32_t>(canon_edges.size()));
  canonical_count = canon_core.size();
}

// The merged states as the merge leaves them: pinned and resident, every item of the class
// (kernel items flagged), successors to the merged targets, and the transitions.
void automaton::lalr_route::make_states() {
  std::vector<std::uint32_t> target_of(a.token_index_.size(), 0);
  std::vector<std::pair<std::uint32_t, item>> keyed;  // cursor token id, item
  for (std::size_t ci = 0; ci < cores.size(); ++ci) {
    const core& c = cores[ci];
    state* s = new state;
    s->serial = a.next_serial_++;
    a.by_serial_.emplace_back(s);
    s->number = a.next_state_number++;
    s->accessing_token = c.accessing;
    for (const go_to& step : c.gotos) {
      target_of[step.token] = step.target + 1;
      s->transitions.push_back((static_cast<std::uint64_t>(step.token) << 32) | (step.target + 1));
    }
    std::sort(s->transitions.begin(), s->transitions.end());
    keyed.clear();
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const position& at = a.pos_[c.items[i]];
      lookaheads(c, i, merged.data() + kernel_at[ci], scratch.data());
      const std::uint64_t* own = i < c.kernel ? sets.get(merged[kernel_at[ci] + i]) : nullptr;
      each_bit(scratch.data(), words, [&](std::uint32_t l) {
        item it;
        const bool kernel = own && (own[l / 64] >> (l % 64) & 1);
        it.bits = (a.make_identity(at.prod, at.cursor, l, a.goal_scope_) << 3) | item::active_bit | item::clean_bit |
                  (kernel ? item::kernel_bit : 0);
        if (at.at) it.successor = target_of[at.at_index];
        if (kernel) ++s->kernel_count;
        keyed.emplace_back(at.at ? at.at->id : a.la_token_[l]->id, it);
      });
    }
    // by cursor token, as the item sort leaves them (which then finds nothing to do)
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<std::uint32_t, item>& x, const std::pair<std::uint32_t, item>& y) {
                       return x.first < y.first;
                     });
    s->items.reserve(keyed.size());
    for (const auto& k : keyed) s->items.push_back(k.second);
    s->pinned = true;
    a.states.append(s);
  }
}

bool automaton::lalr_route::canonical_conflict(std::uint32_t i) {
  const core& c = cores[canon_core[i]];
  const std::uint32_t* kernel_sets = canon_sets.data() + canon_sets_at[i];
  std::vector<std::uint64_t>& shifted = shifted_set;
  std::vector<std::uint64_t>& reduced = reduced_set;
  shifted.assign(words, 0);
  reduced.assign(words, 0);
  for (std::uint32_t v : c.items) {
    const position& at = a.pos_[v];
    if (at.at && at.at->terminal) add_bit(shifted.data(), a.token_la_[at.at_index]);
  }
  for (std::size_t k = 0; k < c.items.size(); ++k) {
    if (a.pos_[c.items[k]].at) continue;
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
  if (static_cast<std::size_t>(s->kernel_count) != expected || s->kernel.size() != expected) return false;
  if (++stamp == 0) {
    std::fill(slot_stamp.begin(), slot_stamp.end(), 0);
    stamp = 1;
  }
  for (std::uint32_t k = 0; k < c.kernel; ++k) {
    slot_stamp[c.items[k]] = stamp;
    slot_of[c.items[k]] = k;
  }
  for (const item& it : s->kernel) {
    const std::uint32_t v = a.pos_index_of(it), l = a.la_of(it);
    if (slot_stamp[v] != stamp) return false;
    const std::uint64_t* set = sets.get(kernel_sets[slot_of[v]]);
    if (!(set[l / 64] >> (l % 64) & 1)) return false;
  }
  return true;
}

// The successor step of the walk for canonical state i (built as s): only the states that it
// creates in the canonical walk and that are needed, with the numbers they have there.
void automaton::lalr_route::take_needed(state* s, std::uint32_t i, const std::vector<char>& needed,
                                        std::vector<state*>& built) {
  const core& c = cores[canon_core[i]];
  a.take_plan(s, [&](std::uint32_t t, std::uint32_t* ids, std::uint32_t count, std::uint64_t h) {
    const std::uint32_t g = go_to_of(c, t);
    if (g == ~0u) return;  // matches() of the successors finds the difference
    const std::uint32_t j = canon_edges[canon_edges_at[i] + g];
    if (canon_creator[j] != i || !needed[j] || built[j]) return;
    if (a.find_kernel(ids, count, h, true)) return;  // an equal state exists: matches() fails for j
    want_successors_of(j, needed);
    built[j] = a.open_planned(ids, count, t, static_cast<std::int32_t>(j + 1));
  });
}

bool automaton::lalr_route::build_needed(const std::vector<char>& needed, const std::vector<char>& conflicted,
                                         std::vector<state*>& built) {
  a.shift_reduce_conflicts = a.reduce_reduce_conflicts = a.total_conflicts = 0;
  built.assign(canon_core.size(), nullptr);
  // a state plans only the successors that it makes and that are needed
  a.plan_filtered_ = true;
  a.plan_wanted_.assign(a.token_index_.size(), 0);
  a.plan_wanted_mark_ = 0;
  want_successors_of(0, needed);
  built[0] = a.open_first_state();
  for (std::uint32_t i = 0; i < canon_core.size(); ++i) {
    if (!needed[i]) continue;
    if (!built[i] || !matches(built[i], i) || (built[i]->conflict_free == 0) != (conflicted[i] != 0)) {
      a.plan_filtered_ = false;
      return false;
    }
    take_needed(built[i], i, needed, built);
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
  for (std::uint32_t m = 0; m < members.size(); ++m) {
    const std::uint32_t cs = members[m];
    const std::uint32_t* kernel_sets = canon_sets.data() + canon_sets_at[cs];
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const position& at = a.pos_[c.items[i]];
      lookaheads(c, i, kernel_sets, scratch.data());
      std::uint64_t* had = seen.data() + i * words;
      for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t fresh = scratch[w] & ~had[w];
        had[w] |= fresh;
        scratch[w] = fresh;
      }
      const std::uint64_t* own = i < c.kernel ? sets.get(kernel_sets[i]) : nullptr;
      std::uint32_t successor = 0;
      if (at.at) successor = final_serial[canon_edges[canon_edges_at[cs] + go_to_of(c, at.at_index)]] + 1;
      each_bit(scratch.data(), words, [&](std::uint32_t l) {
        item it;
        const bool kernel = own && (own[l / 64] >> (l % 64) & 1);
        it.bits = (a.make_identity(at.prod, at.cursor, l, a.goal_scope_) << 3) | item::active_bit | item::clean_bit |
                  (kernel ? item::kernel_bit : 0);
        it.successor = successor;
        if (kernel) ++s->kernel_count;
        keyed.push_back(keyed_item{at.at ? at.at->id : a.la_token_[l]->id, it});
      });
    }
  }
  // by token, then member: the items come member by member, so a stable count by token
  std::vector<std::uint32_t>& at = token_count;
  at.assign(a.tokens->tokens.count() + 2, 0);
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
  enumerate_canonical();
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
        if (a.pos_[c.items[k]].at) continue;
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
  std::vector<state*> built;
  if (!build_needed(needed, conflicted, built)) return false;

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

// What a split build that gave up leaves behind: everything build_states sets up again.
void automaton::discard_states() {
  states.clear();
  by_serial_.clear();
  next_serial_ = 0;
  next_state_number = 1;
  indexed_ = nullptr;
  memo_.reset(new closure_memo);
  kernel_head_.reset(new id_map);
  kernel_next_.clear();
  kernel_tail_.clear();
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

bool automaton::build_lalr_states(const merge_options& options) {
  // Precedence reports and counts the conflicts it settles in the canonical states, which this
  // route never builds: such a grammar takes the canonical states and the merge.
  if (options.level != 1 || !options.direct || precedence_) return false;
  trace_ = options.trace;
  index_grammar();
  lalr_route route(*this);
  if (!route.eligible()) return false;
  route.compute_first();
  if (!route.build_cores()) return false;
  route.propagate();
  if (!route.conflict_free()) {
    if (!options.split) return false;
    // The conflict reports of the kept states go out only once the whole build has held.
    std::ostringstream reports;
    std::streambuf* const out = std::cout.rdbuf(reports.rdbuf());
    bool held = false;
    std::vector<state*> clashing;
    try {
      held = route.build_split(clashing);
    } catch (...) {
      std::cout.rdbuf(out);
      print_text(reports.str());  // what the build had reported when it stopped
      throw;
    }
    std::cout.rdbuf(out);
    if (!held) {
      discard_states();
      return false;
    }
    print_text(reports.str());
    states_before_merge = static_cast<int>(route.canonical_count);
    states_after_merge = static_cast<int>(states.count());
    merge_count = states_before_merge - states_after_merge;
    print("%s: LALR merging states\n", app.name);
    // A merge that gives a state two live reductions on one token makes a reduce-reduce
    // conflict, reported for the merged state under its new number.
    for (state* s : clashing) resolve_conflicts(s, true);
    return true;
  }
  route.enumerate_canonical();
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
