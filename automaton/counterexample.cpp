#include "automaton/counterexample.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "support/text.h"

// ---- the picture of the states ----

automaton_view view_of(automaton& a) {
  automaton_view v;
  v.source = &a;
  v.goal = a.tokens->goal;
  v.eos = a.tokens->eos;
  v.null = a.tokens->null;
  v.merged = a.merge_count > 0;
  for (production* p : a.productions->productions) v.productions.push_back(p);
  std::sort(v.productions.begin(), v.productions.end(),
            [](const production* x, const production* y) { return x->id < y->id; });
  for (token* t : a.tokens->tokens) v.tokens.push_back(t);
  std::sort(v.tokens.begin(), v.tokens.end(), [](const token* x, const token* y) { return x->id < y->id; });
  for (state* s : a.states) {
    if (v.index_of_serial.size() <= s->serial) v.index_of_serial.resize(s->serial + 1, -1);
    v.index_of_serial[s->serial] = static_cast<int>(v.records.size());
    v.records.push_back(s);
    view_state vs;
    vs.number = s->number;
    vs.accessing = s->accessing_token;
    vs.conflict_free = s->conflict_free != 0;
    v.states.push_back(vs);
  }
  v.loaded.resize(v.records.size());
  v.is_loaded.assign(v.records.size(), 0);
  return v;
}

view_item automaton_view::item_of(const state* s, const item& it, std::size_t at) const {
  const item_fields f = source->fields_of(it);
  view_item vi;
  vi.prod = f.production;
  std::vector<int>& by_cursor = dots[f.production];
  if (by_cursor.empty()) {
    const std::int32_t n = static_cast<std::int32_t>(f.production->tokens.count());
    by_cursor.assign(static_cast<std::size_t>(n) + 1, 0);
    int dot = 0;
    for (std::int32_t c = 1; c <= n; ++c) {
      by_cursor[static_cast<std::size_t>(c)] = dot;
      if (c < n && f.production->tokens.get(c) != null) ++dot;
    }
  }
  vi.dot = by_cursor[static_cast<std::size_t>(std::min<std::int32_t>(f.cursor, static_cast<std::int32_t>(by_cursor.size()) - 1))];
  vi.on = f.cursor_token;
  vi.completed = f.completed;
  if (!f.completed)
    if (const state* to = source->item_successor(it)) vi.target = index_of_serial[to->serial];
  vi.active = it.active();
  if (at < s->items.size()) {
    vi.conflicts = s->conflict_count(at);
    vi.lost = s->lost_count(at);
  }
  return vi;
}

const std::vector<view_item>& automaton_view::items(std::size_t i) const {
  if (is_loaded[i]) return loaded[i];
  state* s = records[i];
  source->expand(s);
  std::vector<view_item>& out = loaded[i];
  out.reserve(s->items.size());
  for (std::size_t k = 0; k < s->items.size(); ++k) out.push_back(item_of(s, s->items[k], k));
  is_loaded[i] = 1;
  return out;
}

void automaton_view::release(std::size_t i) const {
  std::vector<view_item>().swap(loaded[i]);
  is_loaded[i] = 0;
}

std::vector<const token*> rhs_symbols(const automaton_view& v, const production& p) {
  std::vector<const token*> out;
  for (std::uint32_t i = 1; i < p.tokens.count(); ++i)
    if (p.tokens.get(i) != v.null) out.push_back(p.tokens.get(i));
  return out;
}

namespace {

// The reported pairs as view items, the reduction first, with the state's index.
struct reported_pair {
  int state;
  int number;
  view_item a, b;
};

std::vector<reported_pair> reported_pairs(const automaton_view& v) {
  std::vector<reported_pair> out;
  const automaton& a = *v.source;
  out.reserve(a.conflict_log.size());
  for (const automaton::conflict_record& r : a.conflict_log) {
    if (r.serial >= v.index_of_serial.size() || v.index_of_serial[r.serial] < 0) continue;
    const int index = v.index_of_serial[r.serial];
    const state* s = v.records[static_cast<std::size_t>(index)];
    reported_pair p{index, r.number, v.item_of(s, r.a, ~std::size_t(0)), v.item_of(s, r.b, ~std::size_t(0))};
    if (!p.a.completed) std::swap(p.a, p.b);
    out.push_back(p);
  }
  return out;
}

bool same_core(const view_item& x, const view_item& y) { return x.prod == y.prod && x.dot == y.dot; }

}  // namespace

std::vector<clash> clashes_of(const automaton_view& v) {
  std::vector<clash> out;
  std::unordered_map<std::uint64_t, std::size_t> index;
  for (const reported_pair& p : reported_pairs(v)) {
    const std::uint64_t key = (static_cast<std::uint64_t>(p.state) << 32) | p.a.on->id;
    auto found = index.find(key);
    if (found == index.end()) {
      found = index.emplace(key, out.size()).first;
      clash c;
      c.state = p.state;
      c.on = p.a.on;
      out.push_back(c);
    }
    std::vector<view_item>& items = out[found->second].items;
    for (const view_item* it : {&p.a, &p.b}) {
      bool seen = false;
      for (const view_item& o : items) seen = seen || same_core(o, *it);
      if (!seen) items.push_back(*it);
    }
  }
  return out;
}

std::vector<conflict_pair> conflict_pairs(const automaton_view& v) {
  struct key_hash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& k) const {
      return std::hash<std::uint64_t>()(k.first * 0x9e3779b97f4a7c15ULL ^ k.second);
    }
  };
  std::vector<conflict_pair> out;
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::size_t, key_hash> index;
  for (const reported_pair& p : reported_pairs(v)) {
    // two reductions in either order are one pair
    const view_item* x = &p.a;
    const view_item* y = &p.b;
    if (y->completed && (y->prod->id < x->prod->id || (y->prod->id == x->prod->id && y->dot < x->dot))) std::swap(x, y);
    const std::pair<std::uint64_t, std::uint64_t> key{
        (static_cast<std::uint64_t>(x->prod->id) << 32) | y->prod->id,
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x->dot)) << 44) ^
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y->dot)) << 24) ^ p.a.on->id};
    auto found = index.find(key);
    if (found != index.end()) {
      std::vector<int>& states = out[found->second].states;
      if (std::find(states.begin(), states.end(), p.state) == states.end()) states.push_back(p.state);
      continue;
    }
    index.emplace(key, out.size());
    conflict_pair c;
    c.state = p.state;
    c.reported_number = p.number;
    c.a = p.a;
    c.b = p.b;
    c.on = p.a.on;
    c.states.push_back(p.state);
    out.push_back(c);
  }
  return out;
}

std::string quoted_symbol(const token* t) {
  if (t->terminal && t->real) {
    const char quote = t->name.size() == 1 ? '\'' : '"';
    return quote + t->printable_name + quote;
  }
  return t->printable_name;
}

std::string quoted_item(const automaton_view& v, const view_item& it) {
  std::string text = std::to_string(it.prod->id) + ". " + it.prod->lhs()->printable_name + " ::=";
  const std::vector<const token*> rhs = rhs_symbols(v, *it.prod);
  for (std::size_t i = 0; i < rhs.size(); ++i) {
    if (static_cast<int>(i) == it.dot) text += " .";
    text += " " + quoted_symbol(rhs[i]);
  }
  if (it.dot >= static_cast<int>(rhs.size())) text += " .";
  return text;
}

std::string production_place(const production& p, const std::string& grammar_file) {
  if (p.line == 0) return grammar_file + ": ";
  return strf("%s:%u:%u: ", grammar_file.c_str(), p.line, p.column ? p.column : 1u);
}

// ---- the searches ----

namespace {

using steady = std::chrono::steady_clock;

// Dense numbering of the grammar's symbols and productions, FIRST sets and shortest yields.
struct grammar_index {
  explicit grammar_index(const automaton_view& v) : view(v) {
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
    for (std::size_t s = 0; s < n; ++s) terminal[s] = of_lhs[s].empty() ? 1 : 0;
    // nullable
    nullable.assign(n, 0);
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
        std::sort(into.begin(), into.end());
        into.erase(std::unique(into.begin(), into.end()), into.end());
        if (into.size() != before) changed = true;
      }
    }
    // FIRST of every position's rest
    pos_base.resize(prods.size());
    for (std::size_t p = 0; p < prods.size(); ++p) {
      pos_base[p] = rest_first.size();
      const std::vector<int>& r = rhs[p];
      std::vector<std::vector<int>> sets(r.size() + 1);
      std::vector<char> nul(r.size() + 1, 1);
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
        if (total < length[l]) {
          length[l] = total;
          best[l] = static_cast<int>(p);
          changed = true;
        }
      }
    }
  }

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
                    bool by_core = false) {
  struct node {
    int state, core, la, parent, symbol, depth;
  };
  std::vector<node> nodes;
  std::unordered_map<std::uint64_t, int> seen;
  std::deque<int> queue;
  auto key = [](int s, int c, int l) {
    return (static_cast<std::uint64_t>(s) << 40) ^ (static_cast<std::uint64_t>(c) << 20) ^ static_cast<std::uint64_t>(l);
  };
  auto add = [&](int s, int c, int l, int parent, int symbol, bool front) {
    const int depth = parent < 0 ? 0 : nodes[static_cast<std::size_t>(parent)].depth + (symbol >= 0 ? 1 : 0);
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
    const node n = nodes[static_cast<std::size_t>(at)];
    if (n.la == la && is_target(n.state) && n.core == si.core(n.state, p, d) &&
        (!along || n.depth + 1 == static_cast<int>(along->states.size()))) {
      for (int k = at; k >= 0; k = nodes[static_cast<std::size_t>(k)].parent)
        if (nodes[static_cast<std::size_t>(k)].symbol >= 0) {
          out.symbols.push_back(nodes[static_cast<std::size_t>(k)].symbol);
          out.states.push_back(nodes[static_cast<std::size_t>(k)].state);
        }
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
    if (g.terminal[static_cast<std::size_t>(x)]) continue;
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
  for (int at = target; at >= 0; at = parent[static_cast<std::size_t>(at)]) {
    out.states.push_back(at);
    if (at != 0) out.symbols.push_back(symbol[static_cast<std::size_t>(at)]);
  }
  std::reverse(out.states.begin(), out.states.end());
  std::reverse(out.symbols.begin(), out.symbols.end());
  return true;
}

// Parse trees and stacks of the two parsers, in arenas that live for one pair's search.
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

// Orders candidate symbols: non-terminals first (they stand for whole phrases), then by id;
// each once; the end of input never.
void order_candidates(const grammar_index& g, std::vector<int>& xs) {
  const int eos = g.sym(g.view.eos);
  std::sort(xs.begin(), xs.end(), [&](int a, int b) {
    const bool ta = g.terminal[static_cast<std::size_t>(a)] != 0, tb = g.terminal[static_cast<std::size_t>(b)] != 0;
    return ta != tb ? tb : a < b;
  });
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  xs.erase(std::remove(xs.begin(), xs.end(), eos), xs.end());
}

struct search_result {
  bool found = false;
  int tree1 = -1, tree2 = -1;
  std::vector<int> after;  // symbols after the prefix, the clash token first
};

constexpr std::size_t max_configurations = 20000;
constexpr std::size_t max_after = 24;

// Both parsers over the same symbols until both accept.
search_result unify(parsers& ps, const grammar_index& g, const std::vector<int>& first1,
                    const std::vector<int>& first2, int token, steady::time_point end) {
  struct config {
    int f1, f2, parent, symbol;
    std::size_t length;
  };
  std::vector<config> configs;
  std::unordered_set<std::uint64_t> seen;
  std::deque<int> queue;
  auto add = [&](int f1, int f2, int parent, int symbol, std::size_t length) {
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
        for (int k = at; k >= 0; k = configs[static_cast<std::size_t>(k)].parent)
          out.after.push_back(configs[static_cast<std::size_t>(k)].symbol);
        std::reverse(out.after.begin(), out.after.end());
        return out;
      }
    }
    if (c.length >= max_after) continue;
    xs.clear();
    ps.candidates(c.f1, xs);
    ps.candidates(c.f2, xs);
    order_candidates(g, xs);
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
  struct lr1 {
    int p, d, la;
    bool operator<(const lr1& o) const { return p != o.p ? p < o.p : d != o.d ? d < o.d : la < o.la; }
    bool operator==(const lr1& o) const { return p == o.p && d == o.d && la == o.la; }
  };
  auto close = [&](std::vector<lr1> items) {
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
  for (std::size_t i = 0; i <= xs.size(); ++i) {
    if (i == dot) out += out.empty() ? "." : " .";
    if (i == xs.size()) break;
    if (!out.empty()) out += ' ';
    out += quoted_symbol(g.syms[static_cast<std::size_t>(xs[i])]);
  }
  return out;
}

std::size_t leaf_count(const parsers& ps, int n) {
  const tree_node& t = ps.nodes[static_cast<std::size_t>(n)];
  if (t.prod < 0) return 1;
  std::size_t c = 0;
  for (int k : t.kids) c += leaf_count(ps, k);
  return c;
}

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
  if (!dotted && leaf == dot) out.insert(out.size() - (out.back() == ']' ? 1 : 0), " .");  // at the end: inside the root
  return out;
}

void leaves(const parsers& ps, int n, std::vector<int>& out) {
  const tree_node& t = ps.nodes[static_cast<std::size_t>(n)];
  if (t.prod < 0) {
    out.push_back(t.symbol);
    return;
  }
  for (int k : t.kids) leaves(ps, k, out);
}

}  // namespace

std::vector<explained_pair> explain_pairs(const automaton_view& v, const std::vector<conflict_pair>& pairs,
                                          const explain_settings& settings) {
  std::vector<explained_pair> out;
  if (pairs.empty()) return out;
  const grammar_index g(v);
  g.moves.resize(v.states.size());
  states_index si(v, g);
  // a tenth of the bound is kept for what follows the searches (the texts, freeing their tables)
  const steady::time_point end = settings.start + std::chrono::microseconds(static_cast<long long>(settings.seconds * 0.9e6));
  bool over = false;
  std::unordered_map<int, prefix_path> shortest;  // per state: the shortest way over the transitions
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const conflict_pair& cp = pairs[k];
    explained_pair e;
    const view_state& s = v.states[static_cast<std::size_t>(cp.state)];
    const view_item& a = cp.a;
    const view_item& b = cp.b;
    std::string& text = e.text;
    text += strf("%s conflict in state %d on %s", b.completed ? "reduce-reduce" : "shift-reduce", s.number,
                 quoted_symbol(cp.on).c_str());
    if (cp.reported_number != s.number) text += strf(" (reported as state %d before renumbering)", cp.reported_number);
    if (cp.states.size() > 1) {
      text += strf(" (the same in %zu states:", cp.states.size());
      for (std::size_t i = 0; i < cp.states.size() && i < 12; ++i)
        text += strf(" %d", v.states[static_cast<std::size_t>(cp.states[i])].number);
      if (cp.states.size() > 12) text += " ...";
      text += ")";
    }
    text += "\n";
    text += production_place(*a.prod, settings.grammar_file) + "reduce " + quoted_item(v, a) + "\n";
    text += production_place(*b.prod, settings.grammar_file) + (b.completed ? "reduce " : "shift  ") +
            quoted_item(v, b) + "\n";
    if (!over && steady::now() >= end) over = true;
    if (over) {
      out.push_back(std::move(e));
      continue;
    }
    // each search gets an even share of what is left, at least a tenth of a second
    const auto left = end - steady::now();
    const auto share = std::max<steady::duration>(left / static_cast<long>(std::min<std::size_t>(pairs.size() - k, 50)),
                                                  std::chrono::milliseconds(100));
    const steady::time_point own_end = std::min(end, steady::now() + share);
    const int token = g.sym(cp.on);
    const int pa = g.prod_of.at(a.prod), pb = g.prod_of.at(b.prod);
    prefix_path path;
    auto find_path = [&](int p, int d, prefix_path& found) {
      auto known = shortest.find(cp.state);
      if (known == shortest.end()) {
        prefix_path sp;
        if (!state_path(v, g, cp.state, own_end, sp)) sp.states.clear();
        known = shortest.emplace(cp.state, sp).first;
      }
      if (!known->second.states.empty() && lookahead_path(si, g, cp.state, p, d, token, own_end, found, &known->second))
        return true;
      found = prefix_path();
      return lookahead_path(si, g, cp.state, p, d, token, own_end, found, nullptr, v.merged);
    };
    if (!find_path(pa, a.dot, path)) {
      e.kind = explained_pair::no_example;
      text += "  no way to the state with this lookahead was found within the bound\n";
      out.push_back(std::move(e));
      continue;
    }
    text += "  reaches the state: " + symbols_text(g, path.symbols, path.symbols.size() + 1) + "\n";
    if (path.states.back() != cp.state)
      text += strf("  (after merging, this way leads to state %d, which has the same items)\n",
                   v.states[static_cast<std::size_t>(path.states.back())].number);
    parsers ps(si, g);
    ps.loose = v.merged;
    auto first_after = [&](const prefix_path& on, const view_item& it, int p, std::vector<int>& into) {
      const int base = ps.bottom(on);
      if (!it.completed) {
        const int to = si.go(on.states.back(), token);
        if (to >= 0) into.push_back(ps.push(base, to, ps.leaf(token)));
        return;
      }
      int accepted = -1;
      const int reduced = ps.reduce(base, p, accepted);
      if (reduced >= 0) ps.shift(reduced, token, into);
    };
    std::vector<int> first1, first2;
    first_after(path, a, pa, first1);
    first_after(path, b, pb, first2);
    const std::string name1 = "reduce " + std::to_string(a.prod->id);
    const std::string name2 = (b.completed ? "reduce " : "shift ") + std::to_string(b.prod->id);
    const std::size_t width = std::max(name1.size(), name2.size()) + 1;
    auto label = [&](const std::string& n) { return "    " + n + ":" + std::string(width - n.size(), ' '); };
    auto input_of = [&](const std::vector<int>& syms, std::size_t before) {
      std::vector<std::string> words;
      int count_before = -1;
      for (std::size_t i = 0; i < syms.size(); ++i) {
        if (i == before) count_before = static_cast<int>(words.size());
        if (!g.yield(syms[i], words)) return false;
      }
      if (count_before < 0) count_before = static_cast<int>(words.size());
      words.insert(words.begin() + count_before, ".");
      std::string joined;
      for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
      e.input = joined;
      e.input_before = count_before;
      return true;
    };
    if (first2.empty() && b.completed) {
      // the second reduction does not take the token after this prefix: try its own way
      prefix_path other;
      std::vector<int> f1, f2;
      if (find_path(pb, b.dot, other)) {
        first_after(other, a, pa, f1);
        first_after(other, b, pb, f2);
      }
      if (!f1.empty() || f2.empty() || !v.merged) {
        if (!f2.empty()) {
          path = other;
          first1 = f1;
          first2 = f2;
          text += "  (the second reduction: reaches the state: " +
                  symbols_text(g, path.symbols, path.symbols.size() + 1) + ")\n";
        }
      } else {
        e.kind = explained_pair::merge_made;
        text += "  made by merging: the two reductions take " + quoted_symbol(cp.on) +
                " after different prefixes, in two canonical states with the same items\n";
        auto canonical = [&](const char* name, const prefix_path& on, const production* p) {
          text += strf("  %s canonical state: %s\n", name, canonical_kernel(g, on.symbols).c_str());
          text += "    reached by " + symbols_text(g, on.symbols, on.symbols.size()) + " " + quoted_symbol(cp.on) +
                  "  (reduce " + std::to_string(p->id) + ")\n";
        };
        canonical("first", path, a.prod);
        canonical("second", other, b.prod);
        std::vector<int> syms = other.symbols;
        syms.push_back(token);
        if (input_of(syms, other.symbols.size())) e.input_second = e.input;
        syms = path.symbols;
        syms.push_back(token);
        if (input_of(syms, path.symbols.size())) text += "  input: " + e.input + "\n";
        if (!e.input_second.empty()) text += "  input: " + e.input_second + "\n";
        text += "  hint: the grammar is LR(1) here; build without -l, or with -ll to keep such states apart\n";
        out.push_back(std::move(e));
        continue;
      }
    }
    search_result found;
    if (token == g.sym(v.eos)) {
      // the end of the input: both actions must lead to acceptance right there
      auto accepted_after = [&](const view_item& it, int p) {
        const int base = ps.bottom(path);
        if (!it.completed) return -1;
        int accepted = -1;
        const int reduced = ps.reduce(base, p, accepted);
        if (accepted >= 0) return accepted;
        return reduced >= 0 ? ps.accept(reduced) : -1;
      };
      found.tree1 = accepted_after(a, pa);
      found.tree2 = accepted_after(b, pb);
      found.found = found.tree1 >= 0 && found.tree2 >= 0;
    } else if (!first1.empty() && !first2.empty()) {
      // the unifying search may take most of the share; the two completions need the rest
      const steady::time_point now = steady::now();
      found = unify(ps, g, first1, first2, token, now + (own_end - now) * 3 / 5);
    }
    if (found.found) {
      e.kind = explained_pair::unifying;
      // where the two trees part: below the common outer part, the smallest node that differs
      int n1 = found.tree1, n2 = found.tree2;
      std::size_t offset = 0;
      const std::size_t dot = path.symbols.size();
      for (;;) {
        const tree_node& x = ps.nodes[static_cast<std::size_t>(n1)];
        const tree_node& y = ps.nodes[static_cast<std::size_t>(n2)];
        if (x.prod != y.prod || x.kids.size() != y.kids.size()) break;
        int differing = -1;
        std::size_t at = offset, differing_at = 0;
        bool spans = true;
        for (std::size_t i = 0; i < x.kids.size(); ++i) {
          const std::size_t lx = leaf_count(ps, x.kids[i]), ly = leaf_count(ps, y.kids[i]);
          spans = spans && lx == ly;
          if (!same_tree(ps, x.kids[i], y.kids[i])) {
            differing = differing < 0 ? static_cast<int>(i) : -2;
            differing_at = at;
          }
          at += lx;
        }
        if (!spans || differing < 0) break;
        n1 = x.kids[static_cast<std::size_t>(differing)];
        n2 = y.kids[static_cast<std::size_t>(differing)];
        offset = differing_at;
      }
      std::vector<int> example;
      leaves(ps, n1, example);
      text += "  unifying example: " + symbols_text(g, example, dot - offset) + "\n";
      const std::string t1 = tree_text(ps, g, n1, dot - offset), t2 = tree_text(ps, g, n2, dot - offset);
      text += label(name1) + t1 + "\n" + label(name2) + t2 + "\n";
      std::vector<int> whole;
      leaves(ps, found.tree1, whole);
      if (input_of(whole, dot)) text += "  input: " + e.input + "\n";
      text += "  hint: the grammar is ambiguous: one sentence form, two derivations\n";
      out.push_back(std::move(e));
      continue;
    }
    e.kind = explained_pair::non_unifying;
    int tree1 = -1, tree2 = -1;
    std::vector<int> after1, after2;
    const steady::time_point now = steady::now();
    const bool c1 = !first1.empty() && complete(ps, g, first1, token, now + (own_end - now) / 2, tree1, after1);
    const bool c2 = !first2.empty() && complete(ps, g, first2, token, own_end, tree2, after2);
    text += "  no unifying example within the bound (non-unifying):\n";
    const std::size_t dot = path.symbols.size();
    auto show = [&](bool done, int tree, const std::string& name) {
      if (!done) {
        text += label(name) + "(not completed within the bound)\n";
        return;
      }
      std::vector<int> syms;
      leaves(ps, tree, syms);
      const std::string t = tree_text(ps, g, tree, dot);
      text += label(name) + symbols_text(g, syms, dot) + "\n" + std::string(label(name).size(), ' ') + t + "\n";
    };
    show(c1, tree1, name1);
    show(c2, tree2, name2);
    for (const auto& [done, tree] : {std::make_pair(c1, tree1), std::make_pair(c2, tree2)}) {
      if (!done) continue;
      std::vector<int> syms;
      leaves(ps, tree, syms);
      if (input_of(syms, dot)) text += "  input: " + e.input + "\n";
    }
    text += "  hint: the two derivations part after " + quoted_symbol(cp.on) +
            ": the grammar may need more than one token of lookahead here\n";
    out.push_back(std::move(e));
  }
  return out;
}
