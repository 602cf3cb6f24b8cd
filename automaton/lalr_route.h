// The working state of the direct LALR(1) route (build_lalr_states), shared by its files:
// lalr_cores.cpp (the LR(0) cores and their propagated lookaheads), lalr_canonical.cpp (the
// canonical states enumerated over the cores, and the merged states of a conflict-free
// grammar), lalr_split.cpp (the exact canonical states around conflicts) and lalr_route.cpp
// (when the route is taken, and its steps in order).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "automaton/automaton.h"

struct automaton::lalr_route {
  explicit lalr_route(automaton& owner) : a(owner), grammar(owner.numbering()) {}

  // Lookahead sets of a fixed number of words, each content kept once; id 0 is the empty set.
  class set_pool {
   public:
    explicit set_pool(std::size_t words = 0) : words_(words), data_(words, 0), slots_(64, slot{0, 0}) {
      place(hash(data_.data()), 1);
      count_ = 1;
    }
    std::uint32_t intern(const std::uint64_t* s) {
      const std::uint64_t h = hash(s);
      std::size_t at = static_cast<std::size_t>(h) & (slots_.size() - 1);
      for (; slots_[at].entry; at = (at + 1) & (slots_.size() - 1))
        if (slots_[at].hash == h && std::equal(s, s + words_, get(slots_[at].entry - 1))) return slots_[at].entry - 1;
      const std::uint32_t id = count_++;
      data_.insert(data_.end(), s, s + words_);
      slots_[at] = slot{h, id + 1};
      if (2 * count_ > slots_.size()) {
        std::vector<slot> old(2 * slots_.size(), slot{0, 0});
        old.swap(slots_);
        for (const slot& o : old)
          if (o.entry) place(o.hash, o.entry);
      }
      return id;
    }
    // Valid until the next intern.
    const std::uint64_t* get(std::uint32_t id) const { return data_.data() + static_cast<std::size_t>(id) * words_; }

   private:
    struct slot {
      std::uint64_t hash;
      std::uint32_t entry;  // id + 1, 0 free
    };
    void place(std::uint64_t h, std::uint32_t entry) {
      std::size_t at = static_cast<std::size_t>(h) & (slots_.size() - 1);
      while (slots_[at].entry) at = (at + 1) & (slots_.size() - 1);
      slots_[at] = slot{h, entry};
    }
    // one multiplication per word, the words independent of each other, mixed once at the end
    std::uint64_t hash(const std::uint64_t* s) const {
      std::uint64_t h = 0x9e3779b97f4a7c15ULL, g = 0;
      for (std::size_t w = 0; w < words_; ++w) {
        h += (s[w] ^ (w * 0x632be59bd9b4e019ULL)) * 0xff51afd7ed558ccdULL;
        g ^= s[w] + w;
      }
      return mix64(h ^ mix64(g));
    }
    std::size_t words_;
    std::vector<std::uint64_t> data_;
    std::vector<slot> slots_;
    std::uint32_t count_ = 0;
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

  // The states are built in a; everything else of the route reads only the grammar's numbering.
  automaton& a;
  const grammar_numbering& grammar;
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

  // The union of two sets as an id, each pair worked out once (open addressing on the pair).
  std::vector<std::uint64_t> union_keys;
  std::vector<std::uint32_t> union_ids;
  std::size_t union_used = 0;
  std::uint32_t unite_once(std::uint32_t x, std::uint32_t y) {
    if (x == y || y == 0) return x;
    if (x == 0) return y;
    if (x > y) std::swap(x, y);
    const std::uint64_t key = (static_cast<std::uint64_t>(x) << 32) | y;
    if (union_keys.empty()) {
      union_keys.assign(1024, 0);
      union_ids.assign(1024, 0);
    }
    std::size_t at = static_cast<std::size_t>(mix64(key)) & (union_keys.size() - 1);
    for (; union_keys[at]; at = (at + 1) & (union_keys.size() - 1))
      if (union_keys[at] == key) return union_ids[at];
    const std::uint32_t id = unite(x, y);
    union_keys[at] = key;
    union_ids[at] = id;
    if (2 * (++union_used) > union_keys.size()) {
      std::vector<std::uint64_t> keys(2 * union_keys.size(), 0);
      std::vector<std::uint32_t> ids(2 * union_keys.size(), 0);
      keys.swap(union_keys);
      ids.swap(union_ids);
      for (std::size_t k = 0; k < keys.size(); ++k) {
        if (!keys[k]) continue;
        std::size_t to = static_cast<std::size_t>(mix64(keys[k])) & (union_keys.size() - 1);
        while (union_keys[to]) to = (to + 1) & (union_keys.size() - 1);
        union_keys[to] = keys[k];
        union_ids[to] = ids[k];
      }
    }
    return id;
  }
  // The set id of item i of core c given the set ids of its kernel items (what lookaheads()
  // writes out, interned).
  std::uint32_t lookahead_id(const core& c, std::size_t i, const std::uint32_t* kernel_sets) {
    std::uint32_t id = c.spontaneous[i];
    for (std::uint32_t k = c.passed_at[i]; k < c.passed_at[i + 1]; ++k) id = unite_once(id, kernel_sets[c.passed[k]]);
    return id;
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
  // Clears goal_at_fronts_only when the goal occurs other than first in its own productions.
  void find_goal_positions();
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
  // unions: the union of each kernel item's sets over the states of its core into merged
  void enumerate_canonical(bool unions);
  void make_states();

  // --- with conflicts: canonical states only where they are kept or lead to kept ones ---
  // Whether canonical state i has a conflict: a reduction's lookahead shifted or reduced too.
  bool canonical_conflict(std::uint32_t i);
  // The states that the merge leaves; clashing: the merged states whose own conflict step
  // (after the merge) has reduce-reduce clashes to settle.
  bool build_split(std::vector<state*>& clashing);
  // The canonical states that the merge keeps or that lead to them, built exactly (their
  // conflicts reported); false when one of them is not what the enumeration says.
  bool build_needed(const std::vector<char>& needed, const std::vector<char>& exact, const std::vector<char>& conflicted,
                    std::vector<state*>& built);
  void take_needed(state* s, std::uint32_t i, const std::vector<char>& needed, const std::vector<char>& exact,
                   std::vector<state*>& built);
  // A needed state that is not built exactly (only the way to exact ones): its kernel as
  // (position, lookahead) pairs in order, and the kernels of the needed states it makes.
  std::vector<std::vector<std::uint64_t>> passing_kernel;
  std::vector<std::uint32_t> shifted_position;  // per position: the next one past the dot and the nulls
  std::vector<std::uint32_t> token_at;          // per position: the token index at the dot, ~0 at the end
  std::vector<std::vector<std::uint64_t>*> sink_of;  // token index -> the kernel its items shift into, or null
  bool pass_through(std::uint32_t i, const std::vector<char>& needed, const std::vector<char>& exact,
                    std::vector<state*>& built);
  // Whether a kernel in order is that of canonical state j.
  bool kernel_matches(std::uint32_t j, const std::vector<std::uint64_t>& kernel);
  // lalr_order.cpp: the closure's item order without building the state.
  static constexpr std::uint32_t own_lookahead = ~0u;
  std::vector<std::uint32_t> walk_at, walk_len, walk_stamp, walk_data;
  std::uint32_t walk_mark = 0;
  std::vector<std::uint64_t> walk_seen;
  const std::uint32_t* walk_from(std::uint32_t v, std::uint32_t& length);
  std::vector<std::uint64_t> order_seen, order_items;
  std::vector<std::uint32_t> order_touched;
  std::vector<char> order_touched_flag;
  std::vector<std::uint32_t> order_news;  // lookaheads that one closure step adds
  std::vector<std::uint32_t> start_of;                // per production: its first position
  std::vector<std::uint32_t> rest_stamp;              // per position: closed from in this state
  std::vector<char> closes;                           // per position: a non-terminal with productions at the dot
  std::uint32_t rest_mark = 0;
  void closure_order(const std::vector<std::uint64_t>& kernel);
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
  // Per item of core c: the index of the go-to that shifts it, ~0 for a reduction. One pass
  // over the go-tos and one over the items, through go_to_slot (all ~0 between calls).
  std::vector<std::uint32_t> go_to_slot;  // token index -> go-to of the core at hand
  void item_go_tos(const core& c, std::vector<std::uint32_t>& out) {
    for (std::uint32_t g = 0; g < c.gotos.size(); ++g) {
      const std::uint32_t t = c.gotos[g].token;
      if (t >= go_to_slot.size()) go_to_slot.resize(t + 1, ~0u);
      go_to_slot[t] = g;
    }
    out.resize(c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const position& at = grammar.pos_[c.items[i]];
      out[i] = at.at && at.at_index < go_to_slot.size() ? go_to_slot[at.at_index] : ~0u;
    }
    for (const go_to& g : c.gotos) go_to_slot[g.token] = ~0u;
  }
  std::vector<std::uint32_t> item_go_to;  // of merged_state
  // go_to_slot filled for core c (the caller clears it again)
  void item_go_tos_of_positions(const core& c) {
    for (std::uint32_t g = 0; g < c.gotos.size(); ++g) {
      const std::uint32_t t = c.gotos[g].token;
      if (t >= go_to_slot.size()) go_to_slot.resize(t + 1, ~0u);
      go_to_slot[t] = g;
    }
  }
};
