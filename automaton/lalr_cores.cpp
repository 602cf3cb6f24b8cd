// The direct LALR(1) route, first half: the LR(0) cores in the order the successor walk meets
// them, FIRST over the grammar, and the LALR(1) lookaheads propagated over the cores.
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

void automaton::lalr_route::find_goal_positions() {
  const std::uint32_t goal_index = grammar.token_index_.at(grammar.goal);
  for (std::uint32_t k = 0; k < grammar.prod_.size(); ++k) {
    const production* p = grammar.prod_[k];
    for (std::uint32_t c = 1; c < p->tokens.count(); ++c)
      if (p->tokens.get(c) == grammar.goal && (grammar.lhs_of_[k] != goal_index || c != grammar.skip_nulls(k, 1)))
        goal_at_fronts_only = false;
  }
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
  const std::uint32_t eos = grammar.la_index_.at(grammar.tokens->eos);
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
  words = (grammar.nla_ + 63) / 64;
  sets = set_pool(words);
  scratch.assign(words, 0);
  nonterminal_slot.assign(grammar.token_index_.size(), ~0u);
  std::uint32_t rows = 0;
  for (std::uint32_t k = 0; k < grammar.prod_.size(); ++k)
    if (nonterminal_slot[grammar.lhs_of_[k]] == ~0u) nonterminal_slot[grammar.lhs_of_[k]] = rows++;
  first_of_nonterminal.assign(static_cast<std::size_t>(rows) * words, 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t k = 0; k < grammar.prod_.size(); ++k) {
      const production* p = grammar.prod_[k];
      std::uint64_t* to = first_of_nonterminal.data() + static_cast<std::size_t>(nonterminal_slot[grammar.lhs_of_[k]]) * words;
      for (std::uint32_t c = 1; c < p->tokens.count(); ++c) {
        const position& at = grammar.pos_[grammar.pos_index(k, c)];
        if (at.at == grammar.tokens->null) {
        } else if (at.at->terminal) {
          const std::uint32_t la = grammar.token_la_[at.at_index];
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
  first_of_rest.assign(grammar.pos_.size(), ~0u);
  nullable_rest.assign(grammar.pos_.size(), 0);
  for (std::uint32_t k = 0; k < grammar.prod_.size(); ++k) {
    const production* p = grammar.prod_[k];
    nullable_rest[grammar.pos_index(k, p->tokens.count())] = 1;
    for (std::uint32_t c = p->tokens.count(); c-- > 1;) {
      const std::uint32_t v = grammar.pos_index(k, c);
      nullable_rest[v] = grammar.pos_[v].at->nullable && nullable_rest[v + 1];
    }
  }
}

std::uint32_t automaton::lalr_route::first_of(std::uint32_t v) {
  if (first_of_rest[v] != ~0u) return first_of_rest[v];
  std::fill(scratch.begin(), scratch.end(), 0);
  for (std::uint32_t u = v;; ++u) {
    const position& at = grammar.pos_[u];
    if (!at.at) break;
    if (at.at == grammar.tokens->null) {
    } else if (at.at->terminal) {
      add_bit(scratch.data(), grammar.token_la_[at.at_index]);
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
  if (slot_stamp.size() != grammar.pos_.size()) {
    slot_stamp.assign(grammar.pos_.size(), 0);
    slot_of.assign(grammar.pos_.size(), 0);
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
    const position& at = grammar.pos_[c.items[i]];
    if (!at.at || at.at->terminal) continue;
    const std::uint32_t rest = grammar.pos_index(at.prod, at.cursor + 1);
    for (std::uint32_t p : grammar.prods_of_lhs_[at.at_index]) {
      if (first_of(rest) == 0 && !nullable_rest[rest]) return false;
      const std::uint32_t y = grammar.pos_index(p, grammar.skip_nulls(p, 1));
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
  for (std::uint32_t p : grammar.prods_of_lhs_[grammar.token_index_.at(grammar.goal)])
    start.items.push_back(grammar.pos_index(p, grammar.skip_nulls(p, 1)));
  start.kernel = static_cast<std::uint32_t>(start.items.size());
  start.accessing = grammar.tokens->start;
  {
    std::vector<std::uint32_t> key = start.items;
    std::sort(key.begin(), key.end());
    core_of_kernel.emplace(std::move(key), 0);
  }
  cores.push_back(std::move(start));
  std::vector<std::uint32_t> edge_from, edge_to, edge_rest;
  std::vector<std::uint32_t> token_goto(grammar.token_index_.size(), ~0u);
  std::vector<std::uint32_t> source_of(grammar.pos_.size(), 0);  // kernel position -> item it shifts from
  for (std::size_t ci = 0; ci < cores.size(); ++ci) {
    if (!close_core(cores[ci], edge_from, edge_to, edge_rest)) return false;
    inherit(cores[ci], edge_from, edge_to, edge_rest);
    if (ci == 0 && goal_items_stray(edge_from, edge_to, edge_rest)) return false;
    // the tokens in order of first occurrence, each with the items that shift it
    std::vector<std::uint32_t> tokens_in_order;
    std::vector<std::vector<std::uint32_t>> shifting;
    for (std::uint32_t i = 0; i < cores[ci].items.size(); ++i) {
      const position& at = grammar.pos_[cores[ci].items[i]];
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
        const position& at = grammar.pos_[cores[ci].items[i]];
        kernel.push_back(grammar.pos_index(at.prod, grammar.skip_nulls(at.prod, at.cursor + 1)));
      }
      std::vector<std::uint32_t> key = kernel;
      std::sort(key.begin(), key.end());
      auto ins = core_of_kernel.emplace(std::move(key), static_cast<std::uint32_t>(cores.size()));
      if (ins.second) {
        core next;
        next.items = kernel;
        next.kernel = static_cast<std::uint32_t>(kernel.size());
        next.accessing = grammar.token_of_index(tokens_in_order[g]);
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
  add_bit(scratch.data(), grammar.la_index_.at(grammar.tokens->eos));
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
      const position& at = grammar.pos_[v];
      if (at.at && at.at->terminal) add_bit(shifted.data(), grammar.token_la_[at.at_index]);
    }
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      if (grammar.pos_[c.items[i]].at) continue;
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
    const position& at = grammar.pos_[items[i]];
    if (!at.at || at.at->terminal) continue;
    for (std::uint32_t p : grammar.prods_of_lhs_[at.at_index]) {
      const std::uint32_t y = grammar.pos_index(p, grammar.skip_nulls(p, 1));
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
    const position& at = grammar.pos_[y];
    if (!at.at) continue;
    const std::uint32_t g = go_to_of(c, at.at_index);
    if (kernels[g].empty()) v.walk.push_back(g);
    kernels[g].push_back(grammar.pos_index(at.prod, grammar.skip_nulls(at.prod, at.cursor + 1)));
  }
  v.kernels = std::move(kernels);
  variants.push_back(std::move(v));
  return ins.first->second;
}
