/*
 * Turns the automaton's pointer-based states, items and conflict log into index-based records, and
 * groups and prints the conflicts. The view is built with empty item lists; a state's items are
 * expanded and converted on first request, and can be dropped again and reloaded later. Logged
 * conflicts become pairs of view items, which are grouped once by state and token and once by the
 * two items and token across states. The view keeps pointers into the automaton, so the automaton
 * must outlive it.
 */
#include "automaton/counterexample.h"

#include <algorithm>
#include <cstdint>

#include "support/text.h"

// ---- the picture of the states ----

automaton_view view_of(automaton& a) {
  automaton_view v;
  v.source = &a;
  v.goal = a.grammar().tokens->goal;
  v.eos = a.grammar().tokens->eos;
  v.null = a.grammar().tokens->null;
  v.merged = a.merge_count > 0;
  for (production* p : a.grammar().productions->productions) v.productions.push_back(p);
  std::sort(v.productions.begin(), v.productions.end(),
            [](const production* x, const production* y) { return x->id < y->id; });
  for (token* t : a.grammar().tokens->tokens) v.tokens.push_back(t);
  std::sort(v.tokens.begin(), v.tokens.end(), [](const token* x, const token* y) { return x->id < y->id; });
  for (state* s : a.states) {
    // Serials may have gaps, which stay -1: serials 0 and 2 give {0, -1, 1}. The index stored is
    // the position in records, and states, loaded and is_loaded are parallel to it.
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

// at is the item's position in s->items. A value past the end leaves the conflict and lost counts
// at their defaults.
view_item automaton_view::item_of(const state* s, const item& it, std::size_t at) const {
  const item_fields f = source->fields_of(it);
  view_item vi;
  vi.prod = f.production;
  // Cursor-to-dot table, computed once per production. It has at least one entry when filled, so
  // empty means not yet computed.
  std::vector<int>& by_cursor = dots[f.production];
  if (by_cursor.empty()) {
    const std::int32_t n = static_cast<std::int32_t>(f.production->tokens.count());
    by_cursor.assign(static_cast<std::size_t>(n) + 1, 0);
    int dot = 0;
    // Slot 0 is the left side, so symbols start at 1, and null tokens do not move the dot. With A,
    // null, B on the right, n is 4 and cursors 1 to 4 map to dots 0, 1, 1, 2.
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

// Although const, this fills the cache. The returned reference holds only until release(i), so
// callers must copy what they need first.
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
  // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
  std::vector<view_item>().swap(loaded[i]);
  is_loaded[i] = 0;
}

// Skips null tokens just as item_of does, so a view item's dot indexes directly into this list.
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
    // The logged items are passed without a position in the state, hence the out-of-range index.
    reported_pair p{index, r.number, v.item_of(s, r.a, ~std::size_t(0)), v.item_of(s, r.b, ~std::size_t(0))};
    // In a shift/reduce pair this puts the reduction in a, whose on is the lookahead that the
    // callers group by. Two reductions keep their logged order.
    if (!p.a.completed) std::swap(p.a, p.b);
    out.push_back(p);
  }
  return out;
}

bool same_core(const view_item& x, const view_item& y) { return x.prod == y.prod && x.dot == y.dot; }

}  // namespace

// One clash per state and token, in order of first report. Pairs (R1, S) and (R2, S) on the same
// token become one clash with items R1, S, R2.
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
    // Only two reductions are reordered, by production id and then dot, so 7 against 3 and 3
    // against 7 share a key. A shift stays second. The swap affects the key alone; the stored pair
    // keeps its reported order.
    if (y->completed && (y->prod->id < x->prod->id || (y->prod->id == x->prod->id && y->dot < x->dot))) std::swap(x, y);
    // The second half packs both dots and the token id. The parts stay distinct while token ids
    // are below 2^24 and y's dot is below 2^20.
    const std::pair<std::uint64_t, std::uint64_t> key{
        (static_cast<std::uint64_t>(x->prod->id) << 32) | y->prod->id,
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x->dot)) << 44) ^
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y->dot)) << 24) ^ p.a.on->id};
    auto found = index.find(key);
    if (found != index.end()) {
      std::vector<int>& states = out[found->second].states;
      // The same pair met in another state only adds that state; state and reported_number stay
      // those of the first report.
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
    // The quote depends on the length of the raw name, not of the printable form.
    const char quote = t->name.size() == 1 ? '\'' : '"';
    return quote + t->printable_name + quote;
  }
  return t->printable_name;
}

std::string quoted_item(const automaton_view& v, const view_item& it) {
  std::string text = std::to_string(it.prod->id) + ". " + it.prod->lhs()->printable_name + " ::=";
  const std::vector<const token*> rhs = rhs_symbols(v, *it.prod);
  // The dot goes before symbol number it.dot, as in 4. E ::= E . '+' T for dot 1. A dot at the
  // end, or an empty right side, is left to the check after the loop.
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
