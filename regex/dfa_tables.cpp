// DFA compression and the lexer table block: duplicate states merged in one pass, the
// renumbering in walk order, and the rows and match entries of the lexer tables.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

#include "regex/regex.h"
#include "support/diagnostics.h"
#include "support/text.h"

void dfa_remove_duplicates(std::vector<dfa_state*>& list, int debug) {
  // The result is that of comparing each state A, in list order, with every later state in
  // order and merging each equal one at once. An index from content hash to list positions
  // (ascending) finds the next equal state without the comparisons; hashes follow the
  // redirections.
  const std::size_t n = list.size();
  std::unordered_map<const dfa_state*, std::size_t> position;
  position.reserve(n);
  for (std::size_t i = 0; i < n; ++i) position.emplace(list[i], i);
  auto content_hash = [](const dfa_state* s) {
    // Independent terms, so that the 258 products need not wait for each other.
    std::uint64_t h = static_cast<std::uint64_t>(s->match);
    for (int x = 0; x < regex_symbol_count; ++x)
      h += reinterpret_cast<std::uintptr_t>(s->transition[x]) * (0x9E3779B97F4A7C15ull + 2u * static_cast<unsigned>(x));
    h ^= h >> 29;
    return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ull);
  };
  auto same = [](const dfa_state* a, const dfa_state* b) {
    return a->match == b->match && std::equal(a->transition, a->transition + regex_symbol_count, b->transition);
  };
  std::vector<std::size_t> hash(n);
  std::unordered_map<std::size_t, std::vector<std::size_t>> buckets;
  buckets.reserve(n);
  auto insert = [&](std::size_t i) {
    std::vector<std::size_t>& b = buckets[hash[i]];
    b.insert(std::lower_bound(b.begin(), b.end(), i), i);
  };
  auto erase = [&](std::size_t i) {
    std::vector<std::size_t>& b = buckets[hash[i]];
    b.erase(std::lower_bound(b.begin(), b.end(), i));
  };
  std::vector<std::vector<std::size_t>> predecessors(n);
  std::vector<bool> alive(n, true);
  for (std::size_t i = 0; i < n; ++i) {
    hash[i] = content_hash(list[i]);
    buckets[hash[i]].push_back(i);  // ascending: i grows
    const dfa_state* previous = nullptr;
    for (const dfa_state* t : list[i]->transition) {
      if (!t || t == previous) continue;  // a run of one target makes one entry
      previous = t;
      const auto p = position.find(t);
      if (p != position.end()) predecessors[p->second].push_back(i);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!alive[i]) continue;
    dfa_state* a = list[i];
    std::size_t scanned = i;
    for (;;) {
      std::size_t duplicate = n;
      const std::vector<std::size_t>& bucket = buckets[hash[i]];
      for (auto it = std::upper_bound(bucket.begin(), bucket.end(), scanned); it != bucket.end(); ++it)
        if (same(a, list[*it])) {
          duplicate = *it;
          break;
        }
      if (duplicate == n) break;
      dfa_state* b = list[duplicate];
      alive[duplicate] = false;
      erase(duplicate);
      std::vector<std::size_t> redirected = std::move(predecessors[duplicate]);
      for (const std::size_t p : redirected) {
        if (!alive[p]) continue;
        dfa_state* s = list[p];
        bool changed = false;
        for (dfa_state*& t : s->transition)
          if (t == b) {
            t = a;
            changed = true;
          }
        if (!changed) continue;
        erase(p);
        hash[p] = content_hash(s);
        insert(p);
        predecessors[i].push_back(p);
      }
      DEBUG_PRINTF_IF(debug > 3, "dfa_remove_duplicates: removing: state = %d\n", b->number);
      scanned = duplicate;
    }
  }
  std::vector<dfa_state*> kept;
  for (std::size_t i = 0; i < n; ++i)
    if (alive[i]) kept.push_back(list[i]);
  list.swap(kept);
}

dfa_state* regex::dfa_compress() {
  if (!dfa_start_) return nullptr;
  std::vector<dfa_state*> states = reachable_states();
  DEBUG_PRINTF_IF(options_.debug_level > 2, "dfa_compress: before: states = %d\n", static_cast<int>(states.size()));
  dfa_remove_duplicates(states, options_.debug_level);
  int number = 1;
  for (dfa_state* s : states) s->number = number++;
  DEBUG_PRINTF_IF(options_.debug_level > 2, "dfa_compress: after: states = %d\n", static_cast<int>(states.size()));
  return dfa_start_;
}

void regex::dfa_stream_format(int error_token) {
  tables_.regex_lex_state_action.clear();
  tables_.regex_lex_state_match.clear();
  const std::vector<dfa_state*> reachable = reachable_states();
  // Rows: the start state, then the states with transitions by current number (walk order
  // among equal numbers).
  std::vector<std::pair<int, std::size_t>> by_number;
  for (std::size_t i = 0; i < reachable.size(); ++i) {
    reachable[i]->row = 0;
    if (reachable[i] != dfa_start_ && reachable[i]->has_transitions) by_number.emplace_back(reachable[i]->number, i);
  }
  std::sort(by_number.begin(), by_number.end());
  std::vector<dfa_state*> rows;
  if (dfa_start_) rows.push_back(dfa_start_);
  for (const auto& entry : by_number) rows.push_back(reachable[entry.second]);
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r]->row = static_cast<int>(r + 1);

  const int row_count = static_cast<int>(rows.size());
  tables_.regex_lex_max_states = row_count + 1;
  tables_.regex_lex_max_actions = regex_symbol_count;
  tables_.regex_lex_chars = 256;
  tables_.regex_lex_SOL = regex_sol;
  tables_.regex_lex_EOL = regex_eol;
  tables_.regex_lex_state_action.assign(static_cast<std::size_t>(row_count + 1) * regex_symbol_count, 0);
  for (const dfa_state* s : rows) {
    for (int x = 0; x < regex_symbol_count; ++x) {
      const dfa_state* t = s->transition[x];
      int entry = 0;
      if (t && t->has_transitions) {
        if (t->row <= 0 || t->row > row_count)
          throw_exception(
              "internal error: regex_lex contains a reference to->id = %d, should be in the range 0 to states = %d",
              t->row, row_count);
        entry = t->row;
      } else if (t) {
        entry = -t->match;
      }
      tables_.regex_lex_state_action[static_cast<std::size_t>(s->row) * regex_symbol_count + x] = entry;
    }
  }
  tables_.regex_lex_state_match.assign(static_cast<std::size_t>(row_count + 1), 0);
  tables_.regex_lex_state_match[0] = error_token;
  for (const dfa_state* s : rows) tables_.regex_lex_state_match[static_cast<std::size_t>(s->row)] = s->match;
}

