// The direct LALR(1) route with conflicts: the item order of a canonical state that is built
// only because a kept state lies beyond it. Such a state is never kept itself (the merge folds
// it), so all it must give is the order of the kernel items of the states it makes, and that
// follows from the order of its closed items. The closure adds, item by item in list order and
// for each production of the non-terminal at the dot, the production's first item with every
// lookahead that the walk over the rest of the item meets, each (position, lookahead) once;
// the walk is the closure's own (deeper nullable positions first, every position once), so
// the same positions give the same lookaheads in the same order, the item's own lookahead
// where the walk reaches the end of its production.
#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

#include "automaton/interning.h"
#include "automaton/lalr_route.h"

// The lookaheads that the closure's walk meets from position v, in order, the item's own
// lookahead as own_lookahead; computed once per position.
const std::uint32_t* automaton::lalr_route::walk_from(std::uint32_t v, std::uint32_t& length) {
  if (walk_at[v] == ~0u) {
    if (++walk_mark == 0) {
      std::fill(walk_stamp.begin(), walk_stamp.end(), 0);
      walk_mark = 1;
    }
    const std::uint32_t null_index = grammar.token_index_.at(grammar.tokens->null);
    walk_at[v] = static_cast<std::uint32_t>(walk_data.size());
    struct frame {
      std::uint32_t prod, cursor;
      bool own;  // the walk from the item itself, which reaches its lookahead at the end
      int stage;
      std::size_t next_q;
      std::uint32_t t;
    };
    std::vector<frame> stack;
    stack.push_back(frame{grammar.pos_[v].prod, grammar.pos_[v].cursor, true, 0, 0, 0});
    while (!stack.empty()) {
      frame& f = stack.back();
      if (f.stage == 0) {
        const std::uint32_t u = grammar.pos_index(f.prod, f.cursor);
        if (walk_stamp[u] == walk_mark) {
          stack.pop_back();
          continue;
        }
        walk_stamp[u] = walk_mark;
        const production* p = grammar.prod_[f.prod];
        if (f.cursor >= p->tokens.count()) {
          if (f.own) walk_data.push_back(own_lookahead);
          stack.pop_back();
          continue;
        }
        f.t = grammar.pos_[u].at_index;
        f.stage = 1;
        if (p->tokens.get(f.cursor)->nullable) {
          const frame next{f.prod, f.cursor + 1, f.own, 0, 0, 0};
          stack.push_back(next);
          continue;
        }
      }
      if (f.stage == 1) {
        if (f.t == null_index) {
          stack.pop_back();
          continue;
        }
        const token* t = grammar.prod_[f.prod]->tokens.get(f.cursor);
        if (t->terminal) {
          walk_data.push_back(grammar.token_la_[f.t]);
          stack.pop_back();
          continue;
        }
        if (!f.own && f.t == grammar.lhs_of_[f.prod]) {
          stack.pop_back();
          continue;
        }
        f.stage = 2;
        f.next_q = 0;
      }
      const std::vector<std::uint32_t>& qs = grammar.prods_of_lhs_[f.t];
      if (f.next_q >= qs.size()) {
        stack.pop_back();
        continue;
      }
      const std::uint32_t q = qs[f.next_q++];
      stack.push_back(frame{q, 1, false, 0, 0, 0});
    }
    // a lookahead met again adds nothing again: keep the first of each
    std::size_t kept = walk_at[v];
    walk_seen.assign(words + 1, 0);
    for (std::size_t k = walk_at[v]; k < walk_data.size(); ++k) {
      const std::uint32_t l = walk_data[k];
      const std::size_t w = l == own_lookahead ? words : l / 64;
      const std::uint64_t bit = l == own_lookahead ? 1 : 1ULL << (l % 64);
      if (walk_seen[w] & bit) continue;
      walk_seen[w] |= bit;
      walk_data[kept++] = l;
    }
    walk_data.resize(kept);
    walk_len[v] = static_cast<std::uint32_t>(walk_data.size() - walk_at[v]);
  }
  length = walk_len[v];
  return walk_data.data() + walk_at[v];
}

// The closed items of a state whose kernel is given in order, as (position, lookahead) pairs
// in list order: each item whose token at the dot has a kernel in sink_of goes there shifted,
// in list order (order_items keeps only the items that close a non-terminal). The closure of a non-terminal adds its productions'
// first items together, each with the same lookaheads, so whether an item is new is a
// question about the non-terminal and the lookahead (a kernel item is never a first item).
void automaton::lalr_route::closure_order(const std::vector<std::uint64_t>& kernel) {
  if (start_of.size() != grammar.prod_.size()) {
    start_of.resize(grammar.prod_.size());
    for (std::uint32_t p = 0; p < grammar.prod_.size(); ++p) start_of[p] = grammar.pos_index(p, grammar.skip_nulls(p, 1));
    rest_stamp.assign(grammar.pos_.size(), 0);
    rest_mark = 0;
    walk_at.assign(grammar.pos_.size(), ~0u);
    walk_len.assign(grammar.pos_.size(), 0);
    walk_stamp.assign(grammar.pos_.size(), 0);
    walk_mark = 0;
    closes.assign(grammar.pos_.size(), 0);
    for (std::uint32_t v = 0; v < grammar.pos_.size(); ++v) {
      const position& at = grammar.pos_[v];
      closes[v] = at.at && !at.at->terminal && !grammar.prods_of_lhs_[at.at_index].empty();
    }
    order_seen.assign(grammar.token_index_.size() * words, 0);
    order_touched_flag.assign(grammar.token_index_.size(), 0);
  }
  if (++rest_mark == 0) {
    std::fill(rest_stamp.begin(), rest_stamp.end(), 0);
    rest_mark = 1;
  }
  // Only an item with a non-terminal to close can add items, so only such items are queued;
  // the others matter only where they shift into a kernel.
  auto add = [&](std::uint32_t v, std::uint32_t l) {
    if (closes[v]) order_items.push_back((static_cast<std::uint64_t>(v) << 32) | l);
    const std::uint32_t t = token_at[v];
    if (t != ~0u && sink_of[t]) sink_of[t]->push_back((static_cast<std::uint64_t>(shifted_position[v]) << 32) | l);
  };
  // whether (non-terminal b, lookahead l) is new, noting it
  auto fresh = [&](std::uint32_t b, std::uint32_t l) {
    std::uint64_t& w = order_seen[static_cast<std::size_t>(b) * words + l / 64];
    const std::uint64_t bit = 1ULL << (l % 64);
    if (w & bit) return false;
    if (!order_touched_flag[b]) {
      order_touched_flag[b] = 1;
      order_touched.push_back(b);
    }
    w |= bit;
    return true;
  };
  order_items.clear();
  for (const std::uint64_t k : kernel) add(static_cast<std::uint32_t>(k >> 32), static_cast<std::uint32_t>(k));
  std::vector<std::uint32_t>& news = order_news;
  for (std::size_t i = 0; i < order_items.size(); ++i) {
    const std::uint32_t v = static_cast<std::uint32_t>(order_items[i] >> 32), la = static_cast<std::uint32_t>(order_items[i]);
    const std::uint32_t b = token_at[v];
    const std::vector<std::uint32_t>& qs = grammar.prods_of_lhs_[b];
    const std::uint32_t rest = v + 1;
    news.clear();
    if (rest_stamp[rest] == rest_mark) {
      // an earlier item with this rest added everything but this item's own lookahead
      if (!nullable_rest[rest] || !fresh(b, la)) continue;
      news.push_back(la);
    } else {
      rest_stamp[rest] = rest_mark;
      std::uint32_t length = 0;
      const std::uint32_t* walk = walk_from(rest, length);
      for (std::uint32_t k = 0; k < length; ++k) {
        const std::uint32_t l = walk[k] == own_lookahead ? la : walk[k];
        if (fresh(b, l)) news.push_back(l);
      }
      if (news.empty()) continue;
    }
    for (std::uint32_t p : qs) {
      const std::uint32_t y = start_of[p];
      const std::uint32_t t = token_at[y];
      std::vector<std::uint64_t>* const sink = t != ~0u ? sink_of[t] : nullptr;
      if (closes[y])
        for (std::uint32_t l : news) order_items.push_back((static_cast<std::uint64_t>(y) << 32) | l);
      if (sink)
        for (std::uint32_t l : news) sink->push_back((static_cast<std::uint64_t>(shifted_position[y]) << 32) | l);
    }
  }
  for (std::uint32_t b : order_touched) {
    order_touched_flag[b] = 0;
    std::fill(order_seen.begin() + static_cast<std::ptrdiff_t>(b) * static_cast<std::ptrdiff_t>(words),
              order_seen.begin() + static_cast<std::ptrdiff_t>(b + 1) * static_cast<std::ptrdiff_t>(words), 0);
  }
  order_touched.clear();
}
