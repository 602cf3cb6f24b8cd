// DFA compression and the lexer table block: duplicate states merged in one pass, the
// renumbering in walk order, and the rows and match entries of the lexer tables.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

#include "regex/dfa_duplicates.h"
#include "regex/regex.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

// A list of DFA states as dfa_duplicates::merge_in_order takes it.
struct state_list {
  std::vector<dfa_state*>& states;
  // Maps a state to its index in the list. A target that isn't in the list has no entry, and
  // targets() leaves it out.
  std::unordered_map<const dfa_state*, std::size_t> position;
  int debug;

  std::size_t size() const { return states.size(); }
  // Each symbol multiplies its target's address by its own odd factor, so the same targets on
  // swapped symbols give different sums. States that same() calls equal hash alike, but a redirect
  // changes the hash of the state it edits.
  std::size_t hash(std::size_t i) const {
    // Independent terms, so that the 258 products need not wait for each other.
    const dfa_state* s = states[i];
    std::uint64_t h = static_cast<std::uint64_t>(s->match);
    s->each_transition([&h](int x, const dfa_state* t) {
      h += reinterpret_cast<std::uintptr_t>(t) * (0x9E3779B97F4A7C15ull + 2u * static_cast<unsigned>(x));
    });
    h ^= h >> 29;
    return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ull);
  }
  // With match and the used sets equal, walking the transitions of a alone is enough: b can have
  // no symbol that a lacks.
  bool same(std::size_t i, std::size_t j) const {
    const dfa_state* a = states[i];
    const dfa_state* b = states[j];
    if (a->match != b->match || !std::equal(a->used, a->used + 5, b->used)) return false;
    bool equal = true;
    a->each_transition([&](int x, const dfa_state* t) { equal = equal && b->transition[x] == t; });
    return equal;
  }
  // Passes on the list index of each target. Only neighbouring repeats collapse: a to 2, b to 3, c
  // to 2 still reports 2, 3, 2, so f has to accept repeats.
  template <class F>
  void targets(std::size_t i, F f) const {
    const dfa_state* previous = nullptr;
    states[i]->each_transition([&](int, const dfa_state* t) {
      if (t == previous) return;  // a run of one target makes one entry
      previous = t;
      const auto p = position.find(t);
      if (p != position.end()) f(p->second);
    });
  }
  // Points the transitions of state p that lead to from at to instead, and tells whether there
  // were any. One target replaces another, so the used set stays right and the walk can go on
  // during the writes.
  bool redirect(std::size_t p, std::size_t from, std::size_t to) {
    dfa_state* s = states[p];
    const dfa_state* b = states[from];
    dfa_state* a = states[to];
    bool changed = false;
    s->each_transition([&](int x, const dfa_state* t) {
      if (t != b) return;
      s->transition[x] = a;
      changed = true;
    });
    return changed;
  }
  void removed(std::size_t b) {
    if (debug > 3) removals.push_back(states[b]->number);
  }
  std::vector<int> removals;  // the numbers of the removed states in order, for the trace
};

}  // namespace

// Drops merged states from the list and keeps the order of the others. It is one pass, not a fixed
// point: a merge can make two earlier states equal, and these stay, as with axy|bxy, which goes
// from 6 states to 5.
void dfa_remove_duplicates(std::vector<dfa_state*>& list, int debug) {
  state_list g{list, {}, debug, {}};
  const std::size_t n = list.size();
  g.position.reserve(n);
  for (std::size_t i = 0; i < n; ++i) g.position.emplace(list[i], i);
  const std::vector<bool> alive = dfa_duplicates::merge_in_order(g);
  for (const int number : g.removals)
    DEBUG_PRINTF_IF(debug > 3, "dfa_remove_duplicates: removing: state = %d\n", number);
  std::vector<dfa_state*> kept;
  kept.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    if (alive[i]) kept.push_back(list[i]);
  // The flags in alive index the old order and g refers to this same list, so the swap has to come
  // after the last use of both.
  list.swap(kept);
}

dfa_state* regex::dfa_compress() { return dfa_compress(reachable_states()); }

dfa_state* regex::dfa_compress(std::vector<dfa_state*> states) {
  if (!dfa_start_) return nullptr;
  DEBUG_PRINTF_IF(options_.debug_level > 2, "dfa_compress: before: states = %d\n", static_cast<int>(states.size()));
  dfa_remove_duplicates(states, options_.debug_level);
  int number = 1;
  // Numbers run from 1 without gaps in list order. Removed states keep their old number, but no
  // listed state leads to them any more.
  for (dfa_state* s : states) s->number = number++;
  DEBUG_PRINTF_IF(options_.debug_level > 2, "dfa_compress: after: states = %d\n", static_cast<int>(states.size()));
  return dfa_start_;
}

// Gives each state that needs a table row its row number, from 1 up, and returns the states in
// that order. Both table writers call it first, because action_entry reads the row numbers set
// here.
std::vector<dfa_state*> regex::table_rows() {
  const std::vector<dfa_state*> reachable = reachable_states();
  // Rows: the start state, then the states with transitions by current number (walk order
  // among equal numbers).
  std::vector<std::pair<int, std::size_t>> by_number;
  for (std::size_t i = 0; i < reachable.size(); ++i) {
    // Clears rows left by an earlier call. A state without transitions stays at 0 unless it is the
    // start state, which gets row 1 in any case.
    reachable[i]->row = 0;
    if (reachable[i] != dfa_start_ && reachable[i]->has_transitions) by_number.emplace_back(reachable[i]->number, i);
  }
  std::sort(by_number.begin(), by_number.end());
  std::vector<dfa_state*> rows;
  if (dfa_start_) rows.push_back(dfa_start_);
  for (const auto& entry : by_number) rows.push_back(reachable[entry.second]);
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r]->row = static_cast<int>(r + 1);
  return rows;
}

namespace {

// The action entry of a transition to t in a block of row_count rows.
int action_entry(const dfa_state* t, int row_count) {
  // A state without transitions needs no row: its match goes into the entry as a negative number,
  // so a target accepting expression 1 gives -1. Positive entries are rows, and 0 means no
  // transition.
  if (!t->has_transitions) return -t->match;
  if (t->row <= 0 || t->row > row_count)
    throw_exception("internal error: regex_lex contains a reference to->id = %d, should be in the range 0 to states = %d",
                    t->row, row_count);
  return t->row;
}

}  // namespace

void regex::dfa_stream_format(int error_token) {
  tables_.regex_lex_state_action.clear();
  tables_.regex_lex_state_match.clear();
  const std::vector<dfa_state*> rows = table_rows();
  const int row_count = static_cast<int>(rows.size());
  tables_.regex_lex_max_states = row_count + 1;
  tables_.regex_lex_max_actions = regex_symbol_count;
  tables_.regex_lex_chars = 256;
  tables_.regex_lex_SOL = regex_sol;
  tables_.regex_lex_EOL = regex_eol;
  // Row 0 belongs to no state, hence the extra row. For abc there are 3 state rows, so 4 * 258 =
  // 1032 entries, zero where no transition is written.
  tables_.regex_lex_state_action.assign(static_cast<std::size_t>(row_count + 1) * regex_symbol_count, 0);
  for (const dfa_state* s : rows) {
    int* row = tables_.regex_lex_state_action.data() + static_cast<std::size_t>(s->row) * regex_symbol_count;
    s->each_transition([&](int x, const dfa_state* t) { row[x] = action_entry(t, row_count); });
  }
  tables_.regex_lex_state_match.assign(static_cast<std::size_t>(row_count + 1), 0);
  tables_.regex_lex_state_match[0] = error_token;
  for (const dfa_state* s : rows) tables_.regex_lex_state_match[static_cast<std::size_t>(s->row)] = s->match;
}

// Writes the runs directly from the transitions, without the full block. This needs
// each_transition to visit symbols in ascending order. A state leading on a to z (97 to 122) to
// row 2 gives the runs {97, 2} and {123, 0}.
void regex::dfa_stream_packed(int error_token, packed_lexer_block& out) {
  const std::vector<dfa_state*> rows = table_rows();
  const int row_count = static_cast<int>(rows.size());
  out = packed_lexer_block();
  out.max_states = row_count + 1;
  out.state_match.assign(static_cast<std::size_t>(row_count + 1), 0);
  out.state_match[0] = error_token;
  out.row_runs.reserve(rows.size() + 2);
  out.row_runs.push_back(0);  // row 0: no runs
  for (const dfa_state* s : rows) {
    out.row_runs.push_back(static_cast<std::uint32_t>(out.runs.size()));
    out.state_match[static_cast<std::size_t>(s->row)] = s->match;
    // A run starts wherever the full row's value changes; unused symbols hold 0.
    int current = 0, last = -1;
    s->each_transition([&](int x, const dfa_state* t) {
      // A gap in the symbols closes the open run with a 0. Without it, a and c leading to row 2
      // would make b lead there too.
      if (x > last + 1 && current != 0) {
        out.runs.push_back({static_cast<std::uint16_t>(last + 1), 0});
        current = 0;
      }
      const int value = action_entry(t, row_count);
      if (value != current) {
        out.runs.push_back({static_cast<std::uint16_t>(x), value});
        current = value;
      }
      last = x;
    });
    if (last + 1 < regex_symbol_count && current != 0) out.runs.push_back({static_cast<std::uint16_t>(last + 1), 0});
  }
  // The end mark: the runs of row r lie from row_runs[r] up to row_runs[r + 1], and the last row
  // needs that upper bound as well.
  out.row_runs.push_back(static_cast<std::uint32_t>(out.runs.size()));
}

// Packs a full block. A negative max_states counts as 0, which leaves no rows and just the end
// mark in row_runs.
packed_lexer_block packed_lexer_block::of(const lexer_block_view& block) {
  packed_lexer_block p;
  p.max_states = std::max(block.max_states, 0);
  const std::size_t rows = static_cast<std::size_t>(p.max_states);
  p.state_match.assign(block.state_match, block.state_match + rows);
  p.row_runs.reserve(rows + 1);
  for (std::size_t r = 0; r < rows; ++r) {
    p.row_runs.push_back(static_cast<std::uint32_t>(p.runs.size()));
    const int* row = block.state_action + r * regex_symbol_count;
    int current = 0;
    for (int x = 0; x < regex_symbol_count; ++x)
      if (row[x] != current) {
        current = row[x];
        p.runs.push_back({static_cast<std::uint16_t>(x), current});
      }
  }
  p.row_runs.push_back(static_cast<std::uint32_t>(p.runs.size()));
  return p;
}

// The last run starting at or before column decides, and columns before the first run give 0. With
// {97, 2} and {123, 0}, column 100 gives 2, columns 50 and 200 give 0. The row must be below
// max_states.
int packed_lexer_block::action(int row, int column) const {
  int value = 0;
  const std::size_t r = static_cast<std::size_t>(row);
  for (std::uint32_t i = row_runs[r]; i < row_runs[r + 1] && runs[i].column <= column; ++i) value = runs[i].value;
  return value;
}

// Expands a row into regex_symbol_count entries of out, which the caller provides. Only positive
// values, the row numbers, take the shift: with shift 10, 2 becomes 12, while -1 and 0 stay.
void packed_lexer_block::unpack_row(int row, int shift, int* out) const {
  const std::size_t r = static_cast<std::size_t>(row);
  int column = 0, value = 0;
  for (std::uint32_t i = row_runs[r]; i < row_runs[r + 1]; ++i) {
    for (; column < runs[i].column; ++column) out[column] = value;
    value = runs[i].value > 0 ? runs[i].value + shift : runs[i].value;
  }
  for (; column < regex_symbol_count; ++column) out[column] = value;
}

