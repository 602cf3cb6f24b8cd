/*
 * Numbers the grammar's symbols and productions, computes the sets the searches need, and runs
 * those searches. lookahead_path and state_path find a prefix to a state; unify and complete then
 * extend parser frames from there, breadth first, until acceptance or a bound. canonical_kernel
 * and the text functions turn the results into readable form. Symbols, productions, frames and
 * tree nodes are passed around as integer indexes, so a number has a meaning only together with
 * the grammar_index or parsers object it came from.
 */
#include "automaton/counterexample_search.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "support/text.h"

namespace counterexample_search {

// The stages build on each other and cannot be swapped: tokens are numbered before productions
// refer to them, nullable is complete before FIRST uses it, and both are complete before the sets
// for the dot positions are made.
grammar_index::grammar_index(const automaton_view& v) : view(v) {
  for (const token* t : v.tokens) {
    sym_of.emplace(t, static_cast<int>(syms.size()));
    syms.push_back(t);
  }
  const std::size_t n = syms.size();
  of_lhs.resize(n);
  for (const production* p : v.productions) {
    const int k = static_cast<int>(prods.size());
    prod_of.emplace(p, k);
    prods.push_back(p);
    lhs.push_back(sym(p->lhs()));
    std::vector<int> r;
    for (const token* t : rhs_symbols(v, *p)) r.push_back(sym(t));
    rhs.push_back(std::move(r));
    of_lhs[static_cast<std::size_t>(lhs.back())].push_back(k);
  }
  terminal.assign(n, 1);
  // A symbol counts as a terminal when no production has it on the left.
  for (std::size_t s = 0; s < n; ++s) terminal[s] = of_lhs[s].empty() ? 1 : 0;
  // nullable
  nullable.assign(n, 0);
  // An empty right-hand side leaves all true, which starts the process: with A empty and B made of
  // A A, B becomes nullable once A is. Flags are only ever set, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t p = 0; p < prods.size(); ++p) {
      if (nullable[static_cast<std::size_t>(lhs[p])]) continue;
      bool all = true;
      for (int s : rhs[p]) all = all && nullable[static_cast<std::size_t>(s)];
      if (all) nullable[static_cast<std::size_t>(lhs[p])] = changed = true;
    }
  }
  // FIRST of every symbol
  first.resize(n);
  for (std::size_t s = 0; s < n; ++s)
    if (terminal[s]) first[s].push_back(static_cast<int>(s));
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t p = 0; p < prods.size(); ++p) {
      std::vector<int>& into = first[static_cast<std::size_t>(lhs[p])];
      const std::size_t before = into.size();
      for (int s : rhs[p]) {
        const std::vector<int>& from = first[static_cast<std::size_t>(s)];
        into.insert(into.end(), from.begin(), from.end());
        if (!nullable[static_cast<std::size_t>(s)]) break;
      }
      // Duplicates must go before the sizes are compared. Otherwise adding the same symbols again
      // would look like growth and the loop would not end.
      std::sort(into.begin(), into.end());
      into.erase(std::unique(into.begin(), into.end()), into.end());
      if (into.size() != before) changed = true;
    }
  }
  // FIRST of every position's rest
  pos_base.resize(prods.size());
  // The sets of all productions lie in one flat list. Production p owns the slots from pos_base[p]
  // on, one for each dot position including the one at the end, so three symbols take four slots.
  // The last slot has an empty set and counts as nullable.
  for (std::size_t p = 0; p < prods.size(); ++p) {
    pos_base[p] = rest_first.size();
    const std::vector<int>& r = rhs[p];
    std::vector<std::vector<int>> sets(r.size() + 1);
    std::vector<char> nul(r.size() + 1, 1);
    // Runs from right to left because position d takes over the set of d + 1 when its own symbol
    // is nullable. The sets are moved out in a second loop for the same reason.
    for (std::size_t d = r.size(); d-- > 0;) {
      const std::size_t s = static_cast<std::size_t>(r[d]);
      sets[d] = first[s];
      if (nullable[s]) {
        sets[d].insert(sets[d].end(), sets[d + 1].begin(), sets[d + 1].end());
        std::sort(sets[d].begin(), sets[d].end());
        sets[d].erase(std::unique(sets[d].begin(), sets[d].end()), sets[d].end());
        nul[d] = nul[d + 1];
      } else {
        nul[d] = 0;
      }
    }
    for (std::size_t d = 0; d <= r.size(); ++d) {
      rest_first.push_back(std::move(sets[d]));
      rest_nullable.push_back(nul[d]);
    }
  }
  // shortest terminal yields
  const std::size_t none = static_cast<std::size_t>(-1) / 4;
  // A length of none means that no terminal string is known yet. It is a quarter of the largest
  // value and sums are capped at it, so adding two lengths cannot overflow.
  length.assign(n, none);
  best.assign(n, -1);
  for (std::size_t s = 0; s < n; ++s)
    if (terminal[s]) length[s] = 1;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t p = 0; p < prods.size(); ++p) {
      std::size_t total = 0;
      for (int s : rhs[p]) total = std::min(none, total + length[static_cast<std::size_t>(s)]);
      const std::size_t l = static_cast<std::size_t>(lhs[p]);
      // Example: E made of n gets length 1; E made of E + n then comes to 3 and is ignored. The
      // comparison is strict so that productions which merely lead back to each other, A to B and
      // B to A, cannot replace one of equal length and send a walk along best in circles.
      if (total < length[l]) {
        length[l] = total;
        best[l] = static_cast<int>(p);
        changed = true;
      }
    }
  }
}


// The shortest way from the start to state `target` on which the item (p, d) has lookahead la.
// With along, only the states of that path are visited, the i-th symbol leading to along[i].
bool lookahead_path(states_index& si, const grammar_index& g, int target, int p, int d, int la,
                    steady::time_point end, prefix_path& out, const prefix_path* along,
                    bool by_core) {
  // One item with one lookahead in one state. core is the item's index within that state's own
  // list, symbol is the one shifted to get here or -1 for a closure step, and depth counts the
  // shifts so far. parent is -1 for a start item.
  struct node {
    int state, core, la, parent, symbol, depth;
  };
  std::vector<node> nodes;
  std::unordered_map<std::uint64_t, int> seen;
  std::deque<int> queue;
  auto key = [](int s, int c, int l) {
    // The fields stay apart as long as the core index and the lookahead are both below 2^20.
    return (static_cast<std::uint64_t>(s) << 40) ^ (static_cast<std::uint64_t>(c) << 20) ^ static_cast<std::uint64_t>(l);
  };
  auto add = [&](int s, int c, int l, int parent, int symbol, bool front) {
    const int depth = parent < 0 ? 0 : nodes[static_cast<std::size_t>(parent)].depth + (symbol >= 0 ? 1 : 0);
    // Along a given path the depth takes the state's place in the key, since the path may pass
    // through one state twice. Marking a node when it is added, not when it is taken out, still
    // gives shortest ways: closure steps lead only to dot 0 and shifts only past it, so the first
    // entry of a node is also its shallowest.
    if (!seen.emplace(key(along ? depth : s, c, l), static_cast<int>(nodes.size())).second) return;
    nodes.push_back(node{s, c, l, parent, symbol, depth});
    if (front)
      queue.push_front(static_cast<int>(nodes.size()) - 1);
    else
      queue.push_back(static_cast<int>(nodes.size()) - 1);
  };
  const int eos = g.sym(g.view.eos);
  const state_info& first = si.at(0);
  for (std::size_t c = 0; c < first.cores.size(); ++c)
    if (first.cores[c].second == 0 && g.lhs[static_cast<std::size_t>(first.cores[c].first)] == g.sym(g.view.goal))
      add(0, static_cast<int>(c), eos, -1, -1, false);
  if (si.core(target, p, d) < 0) return false;
  // With by_core, any state with the target's kernel will do: after an LALR merge a state that
  // kept its conflicts may no longer be reached, while the state it would have merged with is.
  const std::vector<std::pair<int, int>>& kernel = si.at(target).kernel;
  std::unordered_map<int, bool> like_target;
  auto is_target = [&](int st) {
    if (st == target) return true;
    if (!by_core) return false;
    auto known = like_target.find(st);
    if (known == like_target.end()) known = like_target.emplace(st, si.at(st).kernel == kernel).first;
    return known->second;
  };
  std::size_t steps = 0;
  // 0-1 breadth first: closure steps cost nothing, shifts one symbol
  std::vector<char> settled;
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    if ((++steps & 63) == 0 && steady::now() >= end) return false;
    if (nodes.size() > 1000000) return false;
    // A copy, because add() below can make nodes reallocate.
    const node n = nodes[static_cast<std::size_t>(at)];
    // Core indexes differ from state to state, so the item is looked up again in n.state. With
    // along, the whole path must be used up: 3 symbols have 4 states, so the match has to be at
    // depth 3.
    if (n.la == la && is_target(n.state) && n.core == si.core(n.state, p, d) &&
        (!along || n.depth + 1 == static_cast<int>(along->states.size()))) {
      for (int k = at; k >= 0; k = nodes[static_cast<std::size_t>(k)].parent)
        if (nodes[static_cast<std::size_t>(k)].symbol >= 0) {
          out.symbols.push_back(nodes[static_cast<std::size_t>(k)].symbol);
          out.states.push_back(nodes[static_cast<std::size_t>(k)].state);
        }
      // Closure steps were left out above, and the start state has no symbol, so it is added here.
      // That makes states one longer than symbols, with symbols[i] leading to states[i + 1].
      out.states.push_back(0);
      std::reverse(out.symbols.begin(), out.symbols.end());
      std::reverse(out.states.begin(), out.states.end());
      return true;
    }
    const std::pair<int, int> c = si.at(n.state).cores[static_cast<std::size_t>(n.core)];
    const std::vector<int>& r = g.rhs[static_cast<std::size_t>(c.first)];
    if (c.second >= static_cast<int>(r.size())) continue;
    const int x = r[static_cast<std::size_t>(c.second)];
    const int to = si.go(n.state, x);
    const bool on_path = !along || (n.depth + 1 < static_cast<int>(along->states.size()) &&
                                    along->states[static_cast<std::size_t>(n.depth) + 1] == to &&
                                    along->symbols[static_cast<std::size_t>(n.depth)] == x);
    if (to >= 0 && on_path) {
      const int tc = si.core(to, c.first, c.second + 1);
      if (tc >= 0) add(to, tc, n.la, at, x, false);
    }
    // The closure is not tied to on_path: the next symbol of the path may come from a production
    // of x rather than x itself.
    if (g.terminal[static_cast<std::size_t>(x)]) continue;
    // The productions of x can be followed by whatever begins the rest after x, and by the item's
    // own lookahead if that rest can be empty. With x before a ";" they get ";"; with x at the end
    // they get n.la.
    std::vector<int> las = g.first_rest(c.first, c.second + 1);
    if (g.rest_nullable_at(c.first, c.second + 1)) las.push_back(n.la);
    for (int q : g.of_lhs[static_cast<std::size_t>(x)]) {
      const int qc = si.core(n.state, q, 0);
      if (qc < 0) continue;
      for (int l : las) add(n.state, qc, l, at, -1, true);
    }
  }
  return false;
}

// The shortest way over the transitions from the start to target, whatever the lookaheads.
bool state_path(const automaton_view& v, const grammar_index& g, int target, steady::time_point end,
                prefix_path& out) {
  // In parent, -2 stands for a state not reached yet and -1 for the start, which ends the walk
  // back.
  std::vector<int> parent(v.states.size(), -2), symbol(v.states.size(), -1);
  std::deque<int> queue{0};
  parent[0] = -1;
  std::vector<automaton::live_action> actions;
  std::size_t steps = 0;
  while (!queue.empty() && parent[static_cast<std::size_t>(target)] == -2) {
    if ((++steps & 255) == 0 && steady::now() >= end) return false;
    const int at = queue.front();
    queue.pop_front();
    // (symbol, target) of the state's shifts and gotos, read once per state
    std::vector<std::pair<int, int>>& moves = g.moves[static_cast<std::size_t>(at)];
    if (moves.empty()) {
      v.source->live_actions(v.records[static_cast<std::size_t>(at)], actions);
      for (const automaton::live_action& act : actions)
        if (act.target && v.index_of_serial[act.target->serial] >= 0)
          moves.emplace_back(g.sym(act.on), v.index_of_serial[act.target->serial]);
      // A state without moves gets this marker, since an empty list means that it has not been
      // read yet. The loop below skips it because its target is negative.
      if (moves.empty()) moves.emplace_back(-1, -1);
    }
    for (const auto& [x, to] : moves) {
      if (to < 0 || parent[static_cast<std::size_t>(to)] != -2) continue;
      parent[static_cast<std::size_t>(to)] = at;
      symbol[static_cast<std::size_t>(to)] = x;
      queue.push_back(to);
    }
  }
  if (parent[static_cast<std::size_t>(target)] == -2) return false;
  // For target 0 this yields the state list {0} and no symbols.
  for (int at = target; at >= 0; at = parent[static_cast<std::size_t>(at)]) {
    out.states.push_back(at);
    if (at != 0) out.symbols.push_back(symbol[static_cast<std::size_t>(at)]);
  }
  std::reverse(out.states.begin(), out.states.end());
  std::reverse(out.symbols.begin(), out.symbols.end());
  return true;
}

// Parse trees and stacks of the two parsers, in arenas that live for one pair's search.
// Orders candidate symbols: non-terminals first (they stand for whole phrases), then by id;
// each once; the end of input never.
void order_candidates(const grammar_index& g, std::vector<int>& xs) {
  const int eos = g.sym(g.view.eos);
  std::sort(xs.begin(), xs.end(), [&](int a, int b) {
    const bool ta = g.terminal[static_cast<std::size_t>(a)] != 0, tb = g.terminal[static_cast<std::size_t>(b)] != 0;
    // If the kinds differ, a goes first when b is the terminal. Non-terminals 7 and 4 with
    // terminal 2 come out as 4, 7, 2.
    return ta != tb ? tb : a < b;
  });
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  xs.erase(std::remove(xs.begin(), xs.end(), eos), xs.end());
}

// Both parsers over the same symbols until both accept.
search_result unify(parsers& ps, const grammar_index& g, const std::vector<int>& first1,
                    const std::vector<int>& first2, int token, steady::time_point end) {
  // A pair of frames that have taken the same symbols since the prefix. length counts these
  // symbols, the clash token included.
  struct config {
    int f1, f2, parent, symbol;
    std::size_t length;
  };
  std::vector<config> configs;
  std::unordered_set<std::uint64_t> seen;
  std::deque<int> queue;
  auto add = [&](int f1, int f2, int parent, int symbol, std::size_t length) {
    // The two factors differ so that swapped frames get different keys: hashes 2 and 3 give
    // 3000071, 3 and 2 give 2000099. Pairs with equal keys are treated as one.
    const std::uint64_t k = ps.frames[static_cast<std::size_t>(f1)].hash * 31 + ps.frames[static_cast<std::size_t>(f2)].hash * 1000003;
    if (!seen.insert(k).second) return;
    configs.push_back(config{f1, f2, parent, symbol, length});
    queue.push_back(static_cast<int>(configs.size()) - 1);
  };
  for (int a : first1)
    for (int b : first2) add(a, b, -1, token, 1);
  search_result out;
  std::vector<int> xs, s1, s2;
  while (!queue.empty() && configs.size() < max_configurations) {
    if (steady::now() >= end) break;
    const int at = queue.front();
    queue.pop_front();
    const config c = configs[static_cast<std::size_t>(at)];
    const int t1 = ps.accept(c.f1);
    if (t1 >= 0) {
      const int t2 = ps.accept(c.f2);
      if (t2 >= 0) {
        out.found = true;
        out.tree1 = t1;
        out.tree2 = t2;
        // The starting pairs carry the clash token as their symbol, so after the reversal it comes
        // first in after.
        for (int k = at; k >= 0; k = configs[static_cast<std::size_t>(k)].parent)
          out.after.push_back(configs[static_cast<std::size_t>(k)].symbol);
        std::reverse(out.after.begin(), out.after.end());
        return out;
      }
    }
    // A pair at the length limit has been tested for acceptance but is not extended; the rest of
    // the queue is still worked through.
    if (c.length >= max_after) continue;
    xs.clear();
    ps.candidates(c.f1, xs);
    ps.candidates(c.f2, xs);
    order_candidates(g, xs);
    // The candidates come from either parser, but a symbol counts only if both can shift it. Each
    // may end up in several frames, and every combination is followed.
    for (int x : xs) {
      s1.clear();
      ps.shift(c.f1, x, s1);
      if (s1.empty()) continue;
      s2.clear();
      ps.shift(c.f2, x, s2);
      for (int a : s1)
        for (int b : s2) add(a, b, at, x, c.length + 1);
    }
  }
  return out;
}

// One parser from its frames after the clash token until it accepts.
bool complete(parsers& ps, const grammar_index& g, const std::vector<int>& first, int token,
              steady::time_point end, int& tree, std::vector<int>& after) {
  struct config {
    int f, parent, symbol;
    std::size_t length;
  };
  std::vector<config> configs;
  std::unordered_set<std::uint64_t> seen;
  std::deque<int> queue;
  auto add = [&](int f, int parent, int symbol, std::size_t length) {
    // With a single parser the hash of its frame alone decides whether it has been seen. tree and
    // after are written only on success.
    if (!seen.insert(ps.frames[static_cast<std::size_t>(f)].hash).second) return;
    configs.push_back(config{f, parent, symbol, length});
    queue.push_back(static_cast<int>(configs.size()) - 1);
  };
  for (int f : first) add(f, -1, token, 1);
  std::vector<int> xs, s;
  while (!queue.empty() && configs.size() < max_configurations) {
    if (steady::now() >= end) break;
    const int at = queue.front();
    queue.pop_front();
    const config c = configs[static_cast<std::size_t>(at)];
    const int t = ps.accept(c.f);
    if (t >= 0) {
      tree = t;
      for (int k = at; k >= 0; k = configs[static_cast<std::size_t>(k)].parent)
        after.push_back(configs[static_cast<std::size_t>(k)].symbol);
      std::reverse(after.begin(), after.end());
      return true;
    }
    if (c.length >= max_after) continue;
    xs.clear();
    ps.candidates(c.f, xs);
    order_candidates(g, xs);
    for (int x : xs) {
      s.clear();
      ps.shift(c.f, x, s);
      for (int f : s) add(f, at, x, c.length + 1);
    }
  }
  return false;
}

// The kernel of the canonical LR(1) state reached by the symbols: (production, dot, lookahead)
// from the start items, closure and go-to step by step, as "item on la la, item on la".
std::string canonical_kernel(const grammar_index& g, const std::vector<int>& symbols) {
  // One item with one lookahead. The order puts the lookaheads of the same production and dot next
  // to each other, which the grouping at the end relies on.
  struct lr1 {
    int p, d, la;
    bool operator<(const lr1& o) const { return p != o.p ? p < o.p : d != o.d ? d < o.d : la < o.la; }
    bool operator==(const lr1& o) const { return p == o.p && d == o.d && la == o.la; }
  };
  auto close = [&](std::vector<lr1> items) {
    // The list grows while it is walked, so items added by the closure are expanded in their turn.
    // It ends because an item is added only once. The index and the copy in it are needed, as
    // push_back can move the elements.
    for (std::size_t i = 0; i < items.size(); ++i) {
      const lr1 it = items[i];
      const std::vector<int>& r = g.rhs[static_cast<std::size_t>(it.p)];
      if (it.d >= static_cast<int>(r.size())) continue;
      const int x = r[static_cast<std::size_t>(it.d)];
      if (g.terminal[static_cast<std::size_t>(x)]) continue;
      std::vector<int> las = g.first_rest(it.p, it.d + 1);
      if (g.rest_nullable_at(it.p, it.d + 1)) las.push_back(it.la);
      for (int q : g.of_lhs[static_cast<std::size_t>(x)])
        for (int l : las) {
          const lr1 n{q, 0, l};
          if (std::find(items.begin(), items.end(), n) == items.end()) items.push_back(n);
        }
    }
    return items;
  };
  std::vector<lr1> kernel;
  const int goal = g.sym(g.view.goal), eos = g.sym(g.view.eos);
  for (std::size_t p = 0; p < g.prods.size(); ++p)
    if (g.lhs[p] == goal) kernel.push_back(lr1{static_cast<int>(p), 0, eos});
  // Each round closes the kernel and keeps the items with x after the dot, moved one place on,
  // with their lookaheads unchanged. Without symbols the start items themselves are the result.
  for (int x : symbols) {
    const std::vector<lr1> all = close(kernel);
    kernel.clear();
    for (const lr1& it : all) {
      const std::vector<int>& r = g.rhs[static_cast<std::size_t>(it.p)];
      if (it.d < static_cast<int>(r.size()) && r[static_cast<std::size_t>(it.d)] == x)
        kernel.push_back(lr1{it.p, it.d + 1, it.la});
    }
  }
  std::sort(kernel.begin(), kernel.end());
  std::string out;
  // The inner loop moves i past one whole group. Production 3 at dot 1 with lookaheads a and b,
  // then production 5 at dot 1 with a, give two parts, the first ending in "on a b".
  for (std::size_t i = 0; i < kernel.size();) {
    const lr1& it = kernel[i];
    view_item vi;
    vi.prod = g.prods[static_cast<std::size_t>(it.p)];
    vi.dot = it.d;
    if (!out.empty()) out += "; ";
    out += quoted_item(g.view, vi) + " on";
    for (; i < kernel.size() && kernel[i].p == it.p && kernel[i].d == it.d; ++i)
      out += " " + quoted_symbol(g.syms[static_cast<std::size_t>(kernel[i].la)]);
  }
  return out;
}

// ---- texts ----

std::string symbols_text(const grammar_index& g, const std::vector<int>& xs, std::size_t dot) {
  std::string out;
  // Runs one step past the last symbol so that the dot can also stand at the end. For a and b, dot
  // 1 gives "a . b", dot 2 gives "a b ." and dot 3 gives no dot.
  for (std::size_t i = 0; i <= xs.size(); ++i) {
    if (i == dot) out += out.empty() ? "." : " .";
    if (i == xs.size()) break;
    if (!out.empty()) out += ' ';
    out += quoted_symbol(g.syms[static_cast<std::size_t>(xs[i])]);
  }
  return out;
}

// A node without a production is a leaf, even if its symbol is a non-terminal that was taken
// whole. A node for an empty production counts 0.
std::size_t leaf_count(const parsers& ps, int n) {
  const tree_node& t = ps.nodes[static_cast<std::size_t>(n)];
  if (t.prod < 0) return 1;
  std::size_t c = 0;
  for (int k : t.kids) c += leaf_count(ps, k);
  return c;
}

// Compares by content, not by node number, so separately built copies of one tree are equal.
bool same_tree(const parsers& ps, int a, int b) {
  const tree_node& x = ps.nodes[static_cast<std::size_t>(a)];
  const tree_node& y = ps.nodes[static_cast<std::size_t>(b)];
  if (x.symbol != y.symbol || x.prod != y.prod || x.kids.size() != y.kids.size()) return false;
  for (std::size_t i = 0; i < x.kids.size(); ++i)
    if (!same_tree(ps, x.kids[i], y.kids[i])) return false;
  return true;
}

// "[lhs kids...]" with the dot before leaf number dot (counted from offset).
void tree_text(const parsers& ps, const grammar_index& g, int n, std::size_t& leaf, std::size_t dot,
               std::string& out, bool& dotted) {
  // leaf runs on through the recursive calls and counts the leaves printed so far, while dotted
  // makes sure that the dot is written once.
  const tree_node& t = ps.nodes[static_cast<std::size_t>(n)];
  auto gap = [&]() {
    if (!out.empty() && out.back() != '[') out += ' ';
  };
  if (t.prod < 0) {
    gap();
    if (leaf == dot && !dotted) {
      out += ". ";
      dotted = true;
    }
    out += quoted_symbol(g.syms[static_cast<std::size_t>(t.symbol)]);
    ++leaf;
    return;
  }
  gap();
  out += '[';
  out += g.syms[static_cast<std::size_t>(t.symbol)]->printable_name;
  for (int k : t.kids) tree_text(ps, g, k, leaf, dot, out, dotted);
  // An empty production has no leaf to put the dot before, so at the right place the dot goes
  // inside its brackets, as in "[A .]". The leaf that follows then gets none.
  if (leaf == dot && t.kids.empty() && !dotted) {
    out += " .";
    dotted = true;
  }
  out += ']';
}

std::string tree_text(const parsers& ps, const grammar_index& g, int n, std::size_t dot) {
  std::string out;
  std::size_t leaf = 0;
  bool dotted = false;
  tree_text(ps, g, n, leaf, dot, out, dotted);
  // Reached when the dot comes after the last leaf: "[A x y]" with dot 2 becomes "[A x y .]". A
  // tree that is a single leaf has no bracket, so the dot goes at its very end.
  if (!dotted && leaf == dot) out.insert(out.size() - (out.back() == ']' ? 1 : 0), " .");  // at the end: inside the root
  return out;
}

// Appends from left to right without clearing out. Empty productions add nothing, so the positions
// agree with leaf_count.
void leaves(const parsers& ps, int n, std::vector<int>& out) {
  const tree_node& t = ps.nodes[static_cast<std::size_t>(n)];
  if (t.prod < 0) {
    out.push_back(t.symbol);
    return;
  }
  for (int k : t.kids) leaves(ps, k, out);
}


}  // namespace counterexample_search
