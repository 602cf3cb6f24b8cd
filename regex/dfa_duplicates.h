// The one-pass merge of equivalent DFA states (dfa_remove_duplicates), over any representation
// of a state list: the DFA graph of a set, or the compact states of the shared construction.
//
// The result is that of comparing each state A, in list order, with every later state in order
// and merging each equal one at once: B leaves the list and every transition to B goes to A.
// An index from content hash to list positions (ascending) finds the next equal state without
// the comparisons; hashes follow the redirections.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dfa_duplicates {

// The list positions of the states of one content hash, ascending: an open-addressed table
// from hash to the first position, the others chained by position.
class hash_chains {
 public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  explicit hash_chains(std::size_t n) : next_(n, none) {
    std::size_t capacity = 16;
    while (capacity < 2 * n) capacity *= 2;
    slots_.assign(capacity, slot());
  }
  // The first position of hash's chain (none when empty).
  std::size_t first(std::size_t hash) const { return slots_[find(hash)].head; }
  std::size_t next(std::size_t i) const { return next_[i]; }
  void insert(std::size_t hash, std::size_t i) {
    slot& s = slots_[find(hash)];
    if (!s.used) {
      s.used = true;
      s.hash = hash;
      ++used_;
      if (2 * used_ > slots_.size()) grow();
      return insert(hash, i);
    }
    std::size_t* link = &s.head;
    while (*link != none && *link < i) link = &next_[*link];
    next_[i] = *link;
    *link = i;
  }
  void erase(std::size_t hash, std::size_t i) {
    std::size_t* link = &slots_[find(hash)].head;
    while (*link != i) link = &next_[*link];
    *link = next_[i];
    next_[i] = none;
  }

 private:
  struct slot {
    bool used = false;
    std::size_t hash = 0;
    std::size_t head = none;
  };
  std::size_t find(std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t k = (hash ^ (hash >> 31)) & mask;
    while (slots_[k].used && slots_[k].hash != hash) k = (k + 1) & mask;
    return k;
  }
  void grow() {
    std::vector<slot> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, slot());
    for (const slot& s : old)
      if (s.used) slots_[find(s.hash)] = s;
  }
  std::vector<slot> slots_;
  std::vector<std::size_t> next_;
  std::size_t used_ = 0;
};

// Merges the duplicates among the states 0..n-1 of list (list order) and returns which stay.
// The list gives: size(); hash(i), equal for states with equal content; same(i, j), the
// content comparison; targets(i, f), calling f(position) for the states of the list that i
// leads to (a position may come more than once); redirect(p, b, a), moving p's transitions to
// b over to a, true when some did; removed(b), told each removal in order.
template <class List>
std::vector<bool> merge_in_order(List& list) {
  const std::size_t n = list.size();
  std::vector<std::size_t> hash(n);
  hash_chains chains(n);
  // The predecessors of each state: those found at the start (positions, grouped by target),
  // then those that a merge redirected to it.
  std::vector<std::size_t> first_of(n + 1, 0);
  std::vector<std::size_t> first_edges;
  std::vector<std::pair<std::size_t, std::size_t>> edges;  // target, predecessor
  for (std::size_t i = 0; i < n; ++i) {
    hash[i] = list.hash(i);
    list.targets(i, [&edges, i](std::size_t t) { edges.emplace_back(t, i); });
  }
  for (std::size_t i = n; i-- > 0;) chains.insert(hash[i], i);  // each at its chain's front
  for (const auto& e : edges) ++first_of[e.first + 1];
  for (std::size_t i = 0; i < n; ++i) first_of[i + 1] += first_of[i];
  first_edges.resize(edges.size());
  {
    std::vector<std::size_t> fill(first_of.begin(), first_of.end() - 1);
    for (const auto& e : edges) first_edges[fill[e.first]++] = e.second;  // predecessors ascending
  }
  std::unordered_map<std::size_t, std::vector<std::size_t>> later;  // redirected predecessors
  std::vector<bool> alive(n, true);
  std::vector<std::size_t> redirected;
  for (std::size_t i = 0; i < n; ++i) {
    if (!alive[i]) continue;
    std::size_t scanned = i;
    for (;;) {
      std::size_t duplicate = n;
      for (std::size_t j = chains.first(hash[i]); j != hash_chains::none; j = chains.next(j))
        if (j > scanned && list.same(i, j)) {
          duplicate = j;
          break;
        }
      if (duplicate == n) break;
      alive[duplicate] = false;
      chains.erase(hash[duplicate], duplicate);
      redirected.assign(first_edges.begin() + static_cast<std::ptrdiff_t>(first_of[duplicate]),
                        first_edges.begin() + static_cast<std::ptrdiff_t>(first_of[duplicate + 1]));
      const auto more = later.find(duplicate);
      if (more != later.end()) {
        redirected.insert(redirected.end(), more->second.begin(), more->second.end());
        later.erase(more);
      }
      for (const std::size_t p : redirected) {
        if (!alive[p] || !list.redirect(p, duplicate, i)) continue;
        chains.erase(hash[p], p);
        hash[p] = list.hash(p);
        chains.insert(hash[p], p);
        later[i].push_back(p);
      }
      list.removed(duplicate);
      scanned = duplicate;
    }
  }
  return alive;
}

}  // namespace dfa_duplicates
