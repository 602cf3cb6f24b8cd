// The direct LALR(1) route over the cores: the canonical states enumerated as (core, kernel
// lookahead sets), and the merged states of a grammar without LALR(1) conflicts.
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

// The canonical states as (core, the lookahead sets of its kernel items), reached from the
// start state in the order the canonical walk creates them: their number, their targets, and
// per core the union of their kernel sets.
void automaton::lalr_route::enumerate_canonical(bool unions) {
  merged.assign(unions ? kernel_at.back() : 0, 0);
  canon_core.clear();
  canon_sets_at.clear();
  canon_creator.clear();
  canon_edges_at.clear();
  canon_sets.clear();
  canon_edges.clear();
  // The states found, by (core, kernel set ids): open addressing over their indexes + 1, each
  // with its hash beside it.
  struct slot {
    std::uint64_t hash;
    std::uint32_t entry;
  };
  std::vector<slot> slots(1024, slot{0, 0});
  std::size_t used = 0;
  canon_variant.clear();
  auto hash_of = [](std::uint32_t ci, const std::uint32_t* ids, std::size_t count) {
    std::uint64_t h = mix64(ci + 0x9e3779b97f4a7c15ULL);
    for (std::size_t k = 0; k < count; ++k) h = mix64(h ^ ids[k]) + 1;
    return h;
  };
  auto place = [&](std::uint64_t h, std::uint32_t entry) {
    std::size_t at = static_cast<std::size_t>(h) & (slots.size() - 1);
    while (slots[at].entry) at = (at + 1) & (slots.size() - 1);
    slots[at] = slot{h, entry};
  };
  auto reach = [&](std::uint32_t ci, const std::uint32_t* ids, std::size_t count, std::uint64_t h,
                   std::uint32_t creator, std::uint32_t order) {
    for (std::size_t at = static_cast<std::size_t>(h) & (slots.size() - 1); slots[at].entry;
         at = (at + 1) & (slots.size() - 1)) {
      if (slots[at].hash != h) continue;
      const std::uint32_t i = slots[at].entry - 1;
      if (canon_core[i] == ci && std::equal(ids, ids + count, canon_sets.begin() + canon_sets_at[i])) return i;
    }
    const std::uint32_t i = static_cast<std::uint32_t>(canon_core.size());
    canon_core.push_back(ci);
    canon_sets_at.push_back(static_cast<std::uint32_t>(canon_sets.size()));
    canon_sets.insert(canon_sets.end(), ids, ids + count);
    canon_creator.push_back(creator);
    canon_variant.push_back(order);
    if (unions)
      for (std::size_t k = 0; k < count; ++k) merged[kernel_at[ci] + k] = unite(merged[kernel_at[ci] + k], ids[k]);
    if (2 * (++used) > slots.size()) {
      std::vector<slot> old_slots(2 * slots.size(), slot{0, 0});
      old_slots.swap(slots);
      for (const slot& o : old_slots)
        if (o.entry) place(o.hash, o.entry);
    }
    place(h, i + 1);
    return i;
  };
  const std::uint32_t start_variant =
      variant_for(0, std::vector<std::uint32_t>(cores[0].items.begin(), cores[0].items.begin() + cores[0].kernel));
  reach(0, lalr.data(), cores[0].kernel, hash_of(0, lalr.data(), cores[0].kernel), ~0u, start_variant);
  // per state: the kernel sets of every successor and their hashes first, their slots
  // fetched ahead, then the successors looked up in walk order
  std::vector<std::uint32_t> kernel_sets, ids, ids_at;
  std::vector<std::uint64_t> hashes;
  for (std::uint32_t i = 0; i < canon_core.size(); ++i) {
    const core& c = cores[canon_core[i]];
    const std::uint32_t vi = canon_variant[i];
    kernel_sets.assign(canon_sets.begin() + canon_sets_at[i], canon_sets.begin() + canon_sets_at[i] + c.kernel);
    canon_edges_at.push_back(static_cast<std::uint32_t>(canon_edges.size()));
    canon_edges.resize(canon_edges.size() + c.gotos.size());
    const std::size_t walks = variants[vi].walk.size();
    ids.clear();
    ids_at.assign(1, 0);
    hashes.clear();
    for (std::size_t w = 0; w < walks; ++w) {
      const go_to& step = c.gotos[variants[vi].walk[w]];
      for (std::uint32_t source : step.sources) ids.push_back(lookahead_id(c, source, kernel_sets.data()));
      ids_at.push_back(static_cast<std::uint32_t>(ids.size()));
      const std::uint64_t h = hash_of(step.target, ids.data() + ids_at[w], step.sources.size());
      hashes.push_back(h);
      __builtin_prefetch(&slots[static_cast<std::size_t>(h) & (slots.size() - 1)]);
    }
    for (std::size_t w = 0; w < walks; ++w) {
      const std::uint32_t g = variants[vi].walk[w];
      if (variants[vi].child[g] == ~0u) {
        const std::uint32_t child = variant_for(c.gotos[g].target, variants[vi].kernels[g]);
        variants[vi].child[g] = child;
      }
      canon_edges[canon_edges_at[i] + g] =
          reach(c.gotos[g].target, ids.data() + ids_at[w], ids_at[w + 1] - ids_at[w], hashes[w], i, variants[vi].child[g]);
    }
  }
  canon_edges_at.push_back(static_cast<std::uint32_t>(canon_edges.size()));
  canonical_count = canon_core.size();
}

// The merged states as the merge leaves them: pinned and resident, every item of the class
// (kernel items flagged), successors to the merged targets, and the transitions.
void automaton::lalr_route::make_states() {
  std::vector<std::uint32_t> target_of(grammar.token_index_.size(), 0);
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
      const position& at = grammar.pos_[c.items[i]];
      lookaheads(c, i, merged.data() + kernel_at[ci], scratch.data());
      const std::uint64_t* own = i < c.kernel ? sets.get(merged[kernel_at[ci] + i]) : nullptr;
      each_bit(scratch.data(), words, [&](std::uint32_t l) {
        item it;
        const bool kernel = own && (own[l / 64] >> (l % 64) & 1);
        it.bits = (a.make_identity(at.prod, at.cursor, l, grammar.goal_scope_) << 3) | item::active_bit | item::clean_bit |
                  (kernel ? item::kernel_bit : 0);
        if (at.at) it.successor = target_of[at.at_index];
        if (kernel) ++s->kernel_count;
        keyed.emplace_back(at.at ? at.at->id : grammar.la_token_[l]->id, it);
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
