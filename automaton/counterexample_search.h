// The searches behind the explanations (counterexample.cpp): a dense numbering of the
// grammar with FIRST sets and shortest yields, what the searches read of each state, the
// paths from the start, and the two parsers run side by side.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "automaton/counterexample.h"

namespace counterexample_search {

using steady = std::chrono::steady_clock;

// Dense numbering of the grammar's symbols and productions, FIRST sets and shortest yields.
struct grammar_index {
  explicit grammar_index(const automaton_view& v);


  int sym(const token* t) const { return sym_of.at(t); }
  const std::vector<int>& first_rest(int p, int d) const {
    return rest_first[pos_base[static_cast<std::size_t>(p)] + static_cast<std::size_t>(d)];
  }
  bool rest_nullable_at(int p, int d) const {
    return rest_nullable[pos_base[static_cast<std::size_t>(p)] + static_cast<std::size_t>(d)] != 0;
  }
  // The plain input text of the shortest yield of s; false when a symbol of it has no plain form.
  bool yield(int s, std::vector<std::string>& out, int depth = 0) const {
    const token* t = syms[static_cast<std::size_t>(s)];
    if (terminal[static_cast<std::size_t>(s)]) {
      if (!t->real || t->regex) return false;
      out.push_back(t->name);
      return true;
    }
    const int p = best[static_cast<std::size_t>(s)];
    if (p < 0 || depth > 200) return false;
    for (int r : rhs[static_cast<std::size_t>(p)])
      if (!yield(r, out, depth + 1)) return false;
    return true;
  }

  const automaton_view& view;
  std::unordered_map<const token*, int> sym_of;
  std::vector<const token*> syms;
  std::unordered_map<const production*, int> prod_of;
  std::vector<const production*> prods;
  std::vector<int> lhs;
  std::vector<std::vector<int>> rhs, of_lhs, first;
  std::vector<char> terminal, nullable;
  std::vector<std::size_t> pos_base;
  std::vector<std::vector<int>> rest_first;
  std::vector<char> rest_nullable;
  std::vector<std::size_t> length;
  std::vector<int> best;
  // Per state: its shifts and gotos as (symbol, target), once a search has read them.
  mutable std::vector<std::vector<std::pair<int, int>>> moves;
};

// What the searches need of one state, made when a search first comes to it.
struct state_info {
  std::vector<std::pair<int, int>> cores;  // (production, dot), each once
  std::unordered_map<std::uint64_t, int> core_at;
  std::unordered_map<int, int> go;                      // symbol -> state index
  std::unordered_map<int, std::vector<int>> reduce_on;  // lookahead symbol -> productions
  std::vector<int> shift_symbols;                       // keys of go, ascending
  std::vector<int> reduce_symbols;                      // keys of reduce_on, ascending
  std::vector<std::pair<int, int>> kernel;              // the kernel's (production, dot), sorted
  std::vector<int> reductions;                          // every production completed here, once
};

class states_index {
 public:
  states_index(const automaton_view& v, const grammar_index& g) : v_(v), g_(g), info_(v.states.size()) {}
  const state_info& at(int s) {
    std::unique_ptr<state_info>& slot = info_[static_cast<std::size_t>(s)];
    if (!slot) slot = make(s);
    return *slot;
  }
  int core(int s, int p, int d) {
    const state_info& i = at(s);
    auto f = i.core_at.find(key(p, d));
    return f == i.core_at.end() ? -1 : f->second;
  }
  int go(int s, int x) {
    const state_info& i = at(s);
    auto f = i.go.find(x);
    return f == i.go.end() ? -1 : f->second;
  }
  static std::uint64_t key(int p, int d) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p)) << 32) | static_cast<std::uint32_t>(d);
  }

 private:
  std::unique_ptr<state_info> make(int s) {
    auto out = std::make_unique<state_info>();
    for (const view_item& it : v_.items(static_cast<std::size_t>(s))) {
      const int p = g_.prod_of.at(it.prod);
      if (out->core_at.emplace(key(p, it.dot), static_cast<int>(out->cores.size())).second)
        out->cores.emplace_back(p, it.dot);
      if (it.kernel) out->kernel.emplace_back(p, it.dot);
      const int x = g_.sym(it.on);
      if (it.completed) {
        std::vector<int>& r = out->reduce_on[x];
        if (std::find(r.begin(), r.end(), p) == r.end()) r.push_back(p);
        if (std::find(out->reductions.begin(), out->reductions.end(), p) == out->reductions.end())
          out->reductions.push_back(p);
      } else if (it.target >= 0) {
        out->go.emplace(x, it.target);
      }
    }
    for (const auto& e : out->go) out->shift_symbols.push_back(e.first);
    for (const auto& e : out->reduce_on) out->reduce_symbols.push_back(e.first);
    std::sort(out->shift_symbols.begin(), out->shift_symbols.end());
    std::sort(out->reduce_symbols.begin(), out->reduce_symbols.end());
    std::sort(out->kernel.begin(), out->kernel.end());
    out->kernel.erase(std::unique(out->kernel.begin(), out->kernel.end()), out->kernel.end());
    v_.release(static_cast<std::size_t>(s));
    return out;
  }
  const automaton_view& v_;
  const grammar_index& g_;
  std::vector<std::unique_ptr<state_info>> info_;
};

struct prefix_path {
  std::vector<int> symbols;  // shifted from the start
  std::vector<int> states;   // the start state, then the state after each symbol
};

// The shortest way from the start to state `target` on which the item (p, d) has lookahead la.
// With along, only the states of that path are visited, the i-th symbol leading to along[i].
bool lookahead_path(states_index& si, const grammar_index& g, int target, int p, int d, int la,
                    steady::time_point end, prefix_path& out, const prefix_path* along = nullptr,
                    bool by_core = false);
// The shortest way over the transitions from the start to target, whatever the lookaheads.
bool state_path(const automaton_view& v, const grammar_index& g, int target, steady::time_point end,
                prefix_path& out);

struct tree_node {
  int symbol;
  int prod;  // -1 for a leaf
  std::vector<int> kids;
};

struct frame {
  int state, node, below, depth;
  std::uint64_t hash;
};

class parsers {
 public:
  parsers(states_index& si, const grammar_index& g) : si_(si), g_(g) {}

  int leaf(int symbol) {
    nodes.push_back(tree_node{symbol, -1, {}});
    return static_cast<int>(nodes.size()) - 1;
  }
  int push(int below, int state, int node) {
    const std::uint64_t h = below < 0 ? 1469598103934665603ULL : frames[static_cast<std::size_t>(below)].hash;
    frames.push_back(frame{state, node, below, below < 0 ? 1 : frames[static_cast<std::size_t>(below)].depth + 1,
                           (h ^ static_cast<std::uint64_t>(state + 1)) * 1099511628211ULL});
    return static_cast<int>(frames.size()) - 1;
  }
  int bottom(const prefix_path& path) {
    int f = push(-1, path.states[0], -1);
    for (std::size_t i = 0; i < path.symbols.size(); ++i) f = push(f, path.states[i + 1], leaf(path.symbols[i]));
    return f;
  }
  // Reduces by p on top of f: the new frame, -1 when there is no go-to, or -2 and the tree in
  // accepted when the goal is reduced down to the start state.
  int reduce(int f, int p, int& accepted) {
    const std::vector<int>& r = g_.rhs[static_cast<std::size_t>(p)];
    std::vector<int> kids(r.size());
    int at = f;
    for (std::size_t i = r.size(); i-- > 0;) {
      if (at < 0 || frames[static_cast<std::size_t>(at)].below < 0) return -1;
      kids[i] = frames[static_cast<std::size_t>(at)].node;
      at = frames[static_cast<std::size_t>(at)].below;
    }
    const int lhs = g_.lhs[static_cast<std::size_t>(p)];
    nodes.push_back(tree_node{lhs, p, std::move(kids)});
    const int node = static_cast<int>(nodes.size()) - 1;
    if (frames[static_cast<std::size_t>(at)].below < 0 && lhs == g_.sym(g_.view.goal)) {
      accepted = node;
      const int to = si_.go(frames[static_cast<std::size_t>(at)].state, lhs);
      return to < 0 ? -2 : push(at, to, node);
    }
    const int to = si_.go(frames[static_cast<std::size_t>(at)].state, lhs);
    return to < 0 ? -1 : push(at, to, node);
  }
  // The frames reached from f by reductions that x may follow and then shifting x.
  void shift(int f, int x, std::vector<int>& out) {
    seen_.clear();
    shift_from(f, x, 0, out);
  }
  // The tree when f can reduce to the goal at the end of the input, else -1.
  int accept(int f) {
    const int eos = g_.sym(g_.view.eos);
    std::unordered_set<std::uint64_t> seen;
    std::function<int(int, int)> walk = [&](int at, int depth) -> int {
      if (!seen.insert(frames[static_cast<std::size_t>(at)].hash).second || depth > 40) return -1;
      const state_info& info = si_.at(frames[static_cast<std::size_t>(at)].state);
      auto r = info.reduce_on.find(eos);
      if (!loose && r == info.reduce_on.end()) return -1;
      for (int p : loose ? info.reductions : r->second) {
        int accepted = -1;
        const int next = reduce(at, p, accepted);
        if (accepted >= 0 && next != -1) return accepted;
        if (next >= 0) {
          const int found = walk(next, depth + 1);
          if (found >= 0) return found;
        }
      }
      return -1;
    };
    return walk(f, 0);
  }
  // The symbols worth trying after f: what its state shifts and what its reductions may meet.
  // (What the state after one reduction shifts, too: a phrase often starts there.)
  void candidates(int f, std::vector<int>& out) {
    const state_info& info = si_.at(frames[static_cast<std::size_t>(f)].state);
    out.insert(out.end(), info.shift_symbols.begin(), info.shift_symbols.end());
    out.insert(out.end(), info.reduce_symbols.begin(), info.reduce_symbols.end());
    std::vector<int> done;
    for (const auto& r : info.reduce_on)
      for (int p : r.second) {
        if (std::find(done.begin(), done.end(), p) != done.end()) continue;
        done.push_back(p);
        int accepted = -1;
        const int next = reduce(f, p, accepted);
        if (next < 0) continue;
        const state_info& after = si_.at(frames[static_cast<std::size_t>(next)].state);
        out.insert(out.end(), after.shift_symbols.begin(), after.shift_symbols.end());
      }
  }

  std::vector<tree_node> nodes;
  std::vector<frame> frames;
  // Reductions on any lookahead: after a merge, a state kept apart for its conflicts has the
  // lookaheads of one context only, so the merged tables' lookaheads would hide sentences.
  bool loose = false;

 private:
  // The productions that state info may reduce before x: on x itself for a terminal, on a
  // token of FIRST(x) for a non-terminal (whichever side is smaller is walked).
  void reductions_before(const state_info& info, int x, std::vector<int>& into) const {
    into.clear();
    if (loose) {
      into = info.reductions;
      return;
    }
    auto add = [&](const std::vector<int>& ps) {
      for (int p : ps)
        if (std::find(into.begin(), into.end(), p) == into.end()) into.push_back(p);
    };
    if (g_.terminal[static_cast<std::size_t>(x)]) {
      auto r = info.reduce_on.find(x);
      if (r != info.reduce_on.end()) add(r->second);
      return;
    }
    const std::vector<int>& first = g_.first[static_cast<std::size_t>(x)];
    if (first.size() < info.reduce_on.size()) {
      for (int l : first) {
        auto r = info.reduce_on.find(l);
        if (r != info.reduce_on.end()) add(r->second);
      }
    } else {
      for (const auto& r : info.reduce_on)
        if (std::binary_search(first.begin(), first.end(), r.first)) add(r.second);
    }
  }
  void shift_from(int at, int x, int depth, std::vector<int>& out) {
    const std::uint64_t h = frames[static_cast<std::size_t>(at)].hash;
    if (std::find(seen_.begin(), seen_.end(), h) != seen_.end()) return;
    seen_.push_back(h);
    const int st = frames[static_cast<std::size_t>(at)].state;
    const int to = si_.go(st, x);
    if (to >= 0) out.push_back(push(at, to, leaf(x)));
    if (depth > 40) return;
    std::vector<int> ps;
    reductions_before(si_.at(st), x, ps);
    for (int p : ps) {
      int accepted = -1;
      const int next = reduce(at, p, accepted);
      if (next >= 0) shift_from(next, x, depth + 1, out);
    }
  }

  states_index& si_;
  const grammar_index& g_;
  std::vector<std::uint64_t> seen_;  // stacks met by the shift at hand (few: a linear search)
};

struct search_result {
  bool found = false;
  int tree1 = -1, tree2 = -1;
  std::vector<int> after;  // symbols after the prefix, the clash token first
};


constexpr std::size_t max_configurations = 20000;
constexpr std::size_t max_after = 24;

// Orders candidate symbols: non-terminals first (they stand for whole phrases), then by id;
// each once; the end of input never.
void order_candidates(const grammar_index& g, std::vector<int>& xs);
// Both parsers over the same symbols until both accept.
search_result unify(parsers& ps, const grammar_index& g, const std::vector<int>& first1,
                    const std::vector<int>& first2, int token, steady::time_point end);
// One parser from its frames after the clash token until it accepts.
bool complete(parsers& ps, const grammar_index& g, const std::vector<int>& first, int token,
              steady::time_point end, int& tree, std::vector<int>& after);
// The kernel of the canonical LR(1) state reached by the symbols: (production, dot, lookahead)
// from the start items, closure and go-to step by step, as "item on la la, item on la".
std::string canonical_kernel(const grammar_index& g, const std::vector<int>& symbols);
std::string symbols_text(const grammar_index& g, const std::vector<int>& xs, std::size_t dot);
std::size_t leaf_count(const parsers& ps, int n);
bool same_tree(const parsers& ps, int a, int b);
// "[lhs kids...]" with the dot before leaf number dot (counted from offset).
void tree_text(const parsers& ps, const grammar_index& g, int n, std::size_t& leaf, std::size_t dot,
               std::string& out, bool& dotted);
std::string tree_text(const parsers& ps, const grammar_index& g, int n, std::size_t dot);
void leaves(const parsers& ps, int n, std::vector<int>& out);

}  // namespace counterexample_search
