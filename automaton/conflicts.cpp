// Conflict resolution at the end of every closure, the LR ranks with the verdict, default
// reductions, the per-state input tokens and the item sort of the build sequence.
#include <cstddef>
#include <set>
#include <string>
#include <tuple>

#include "automaton/automaton.h"
#include "support/app.h"
#include "support/text.h"

std::string automaton::quoted_name(const token* t) const {
  if (t->terminal && t->real) {
    const char quote = t->name.size() == 1 ? '\'' : '"';
    return quote + t->printable_name + quote;
  }
  return t->printable_name;
}

// "?", "X", the production id, the dotted item in quoted form, then where it leads.
std::string automaton::conflict_line(const state& s, std::size_t i) const {
  const item& it = s.items[i];
  std::string line;
  line += s.conflict_count(i) ? '?' : ' ';
  line += s.lost_count(i) ? 'X' : ' ';
  line += ' ';
  const item_fields f = fields(it);
  line += strf("%d. ", static_cast<int>(f.production->id));
  line += dotted_item_text(it, true);
  if (!f.completed) {
    if (const state* to = item_successor(it)) line += strf("  --->  %d", to->number);
  } else {
    line += "  _o->  ";
    line += f.lookahead ? quoted_name(f.lookahead) : std::string("<no follow>");
  }
  line += "  ";
  return line;
}

// Pairs of items on one cursor token, in list order of the first item and then of the second.
// Two shifts (or go-tos) are one action, the later one goes inactive; two reductions keep the
// earlier; a shift beats a reduction except on EOS, where the earlier item of the pair wins.
int automaton::resolve_conflicts(state* s, bool report) {
  const std::size_t n = s->items.size();
  if (n < 2) return 0;
  // Chain every item to the next one with the same cursor token, and note which tokens carry
  // a completed item: only those groups can hold a conflict.
  std::vector<std::uint32_t>& next_same = conflict_scratch_.next_same;
  next_same.assign(n, 0);
  std::vector<char>& group_has_reduce = conflict_scratch_.group_has_reduce;
  group_has_reduce.assign(n, 0);
  const std::uint32_t mark = next_token_mark();
  std::vector<std::uint32_t>& key = conflict_scratch_.key;
  key.resize(n);
  for (std::size_t i = n; i-- > 0;) {
    const std::uint32_t t = cursor_token_index(s->items[i]);
    key[i] = t;
    next_same[i] = token_stamp_[t] == mark ? token_last_[t] : 0;
    token_stamp_[t] = mark;
    token_last_[t] = static_cast<std::uint32_t>(i + 1);
  }
  // token_last_ now holds each token's first item; mark tokens whose group reduces somewhere
  const std::uint32_t mark2 = next_token_mark();
  std::vector<char>& completed = conflict_scratch_.completed;
  completed.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    completed[i] = item_completed(s->items[i]);
    if (completed[i]) token_stamp_[key[i]] = mark2;
  }
  for (std::size_t i = 0; i < n; ++i) group_has_reduce[i] = token_stamp_[key[i]] == mark2;

  int pairs = 0;
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> reported;
  const token* eos = tokens->eos;
  for (std::size_t a = 0; a < n; ++a) {
    if (!next_same[a]) continue;
    if (!group_has_reduce[a]) {
      // shifts only: every later item of the group is the same action
      if (token_last_[key[a]] == a + 1)
        for (std::uint32_t b = next_same[a]; b; b = next_same[b - 1]) s->items[b - 1].set_flag(item::active_bit, false);
      continue;
    }
    const bool a_done = completed[a];
    for (std::uint32_t b1 = next_same[a]; b1; b1 = next_same[b1 - 1]) {
      const std::size_t b = b1 - 1;
      const bool b_done = completed[b];
      if (!a_done && !b_done) {
        s->items[b].set_flag(item::active_bit, false);
        continue;
      }
      s->conflict_free = 0;
      item_counts& ca = s->counts_at(a);
      item_counts& cb = s->counts_at(b);
      ++ca.conflict_count;
      ++cb.conflict_count;
      s->items[a].set_flag(item::clean_bit, false);
      s->items[b].set_flag(item::clean_bit, false);
      const token* t = token_of_index(key[a]);
      bool reduce_reduce = a_done && b_done;
      if (reduce_reduce || !a_done || t == eos) {
        ++cb.lost_count;
        s->items[b].set_flag(item::active_bit, false);
      } else {
        ++ca.lost_count;
        s->items[a].set_flag(item::active_bit, false);
      }
      ++pairs;
      if (!report) continue;
      const auto triple = std::make_tuple(item_production(s->items[a])->id, item_production(s->items[b])->id, t->id);
      if (!reported.insert(triple).second) continue;
      print(reduce_reduce ? "%s: reduce-reduce conflict in state %d\n" : "%s: shift-reduce conflict in state %d\n",
            app.name, s->number);
      print("    %s\n", conflict_line(*s, a).c_str());
      print("    %s\n", conflict_line(*s, b).c_str());
      if (reduce_reduce)
        ++reduce_reduce_conflicts;
      else
        ++shift_reduce_conflicts;
      ++total_conflicts;
    }
  }
  return pairs;
}

// The ranks of one resident state (inactive items count too).
void automaton::state_rank(state* s, std::int32_t& rank, std::int32_t& eos_rank, std::int32_t& reduction) {
  std::int32_t r = 0, first = 0;
  int reductions = 0, others = 0, on_eos = 0;
  for (const item& it : s->items) {
    if (!it.clean()) r = 2;
    if (item_reduce(it)) {
      const std::int32_t p = -static_cast<std::int32_t>(item_production(it)->id);
      if (reductions == 0)
        first = p;
      else if (p != first && r < 1)
        r = 1;
      ++reductions;
      if (item_cursor_token(it) == tokens->eos) ++on_eos;
    } else {
      ++others;
    }
  }
  reduction = 0;
  if (others >= 1 && reductions >= 1 && r < 1) {
    rank = 1;
  } else {
    rank = r;
    if (r == 0) reduction = first;
  }
  eos_rank = r;
  if (others >= 1 && reductions >= 1 && on_eos != reductions && eos_rank < 1) eos_rank = 1;
}

void automaton::compute_lr_rank() {
  lr_rank = 0;
  eos_lr_rank = 0;
  for (state* s : states) {
    // a canonical state's ranks were taken when its closure ended; merged states change
    if (!s->rank_known || s->pinned) {
      expand(s);
      state_rank(s, s->lr_rank, s->eos_lr_rank, s->default_reduction);
    }
    if (s->lr_rank > lr_rank) lr_rank = s->lr_rank;
    if (s->eos_lr_rank > eos_lr_rank) eos_lr_rank = s->eos_lr_rank;
  }
}

void automaton::print_lr_verdict() const {
  if (lr_rank == 0 || lr_rank == 1)
    print("Automaton is LR(%d)", static_cast<int>(lr_rank));
  else if (lr_rank == 2)
    print("Automaton is non deterministic");
  else
    print("(Unknown lr_rank = %d)", static_cast<int>(lr_rank));
  if (eos_lr_rank != lr_rank)
    print(" but is LR(%d) if you allow shifting of the EOS token", static_cast<int>(eos_lr_rank));
  print("\n\n");
}

void automaton::compute_input_tokens() {
  for (state* s : states) {
    expand(s);
    s->input_tokens.clear();
    s->input_signature.clear();
    const std::uint32_t mark = next_token_mark();
    for (std::size_t i = 0; i < s->items.size(); ++i) {
      if (s->lost_count(i)) continue;
      token* t = item_cursor_token(s->items[i]);
      if (!t->terminal || !t->real) continue;
      // real tokens have unique names, so one entry per token is one entry per name
      const std::uint32_t k = token_index_.at(t);
      if (token_stamp_[k] == mark) continue;
      token_stamp_[k] = mark;
      s->input_tokens.append(t);
    }
    s->input_tokens.sort([](const token* a, const token* b) { return a->name < b->name; });
    for (const token* t : s->input_tokens) {
      if (!s->input_signature.empty()) s->input_signature += '.';
      s->input_signature += std::to_string(t->id);
    }
  }
}

void automaton::sort_state_items(state* s) {
  // a compact state is sorted when it is expanded; sorting sorted items changes nothing
  s->sorted = true;
  if (!s->resident || !s->flags_ready) return;
  std::vector<std::uint32_t> keys(s->items.size());
  for (std::size_t i = 0; i < s->items.size(); ++i) keys[i] = item_cursor_token(s->items[i])->id;
  sort_items_like_list(s->items, s->counts, keys);
}

// list_sort with the strict predicate key(a) < key(b), over a permutation of the items.
void sort_items_like_list(std::vector<item>& items, std::vector<item_counts>& counts,
                          const std::vector<std::uint32_t>& keys) {
  const std::size_t n = items.size();
  if (n < 2) return;
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  list_sort(
      order, [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; },
      [&](std::uint32_t a, std::uint32_t b) { return keys[a] == keys[b]; });
  std::vector<item> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = items[order[i]];
  items.swap(sorted);
  if (!counts.empty()) {
    std::vector<item_counts> sorted_counts(n);
    for (std::size_t i = 0; i < n; ++i) sorted_counts[i] = counts[order[i]];
    counts.swap(sorted_counts);
  }
}
