// Conflict resolution at the end of every closure, the LR ranks with the verdict, default
// reductions and the item sort of the build sequence (the input tokens: input_tokens.cpp).
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "automaton/interning.h"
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
std::string automaton::conflict_line(const state& s, std::size_t i, const item_counts& shown) const {
  const item& it = s.items[i];
  // the quoted text of one (production, dot), kept: states repeat the same conflicts
  const std::uint32_t at = pos_index_of(it);
  if (quoted_dotted_.size() < pos_.size()) quoted_dotted_.resize(pos_.size());
  if (quoted_dotted_[at].empty()) quoted_dotted_[at] = dotted_item_text(it, true);
  const item_fields f = fields(it);
  std::string line;
  line.reserve(quoted_dotted_[at].size() + 48);
  line += shown.conflict_count ? '?' : ' ';
  line += shown.lost_count ? 'X' : ' ';
  line += ' ';
  line += std::to_string(f.production->id);
  line += ". ";
  line += quoted_dotted_[at];
  if (!f.completed) {
    if (const state* to = item_successor(it)) {
      line += "  --->  ";
      line += std::to_string(to->number);
    }
  } else {
    line += "  _o->  ";
    if (f.lookahead)
      line += quoted_name(f.lookahead);
    else
      line += "<no follow>";
  }
  line += "  ";
  return line;
}

// Pairs of items on one cursor token, in list order of the first item and then of the second.
// Two shifts (or go-tos) are one action, the later one goes inactive; two reductions keep the
// earlier; a shift beats a reduction except on EOS, where the earlier item of the pair wins.
//
// The outcome of every pair follows from the kinds of the two items and the token alone, so
// each item's tallies are counts over its group: an item that shifts conflicts with every
// reduction of its group and loses (on EOS only) to each reduction before it; a reduction
// conflicts with every other item, loses to each item before it and (except on EOS) to each
// shift after it. The group is walked once. Reports go out for the first pair of each
// (production, production, token), in pair order, with the tallies that pair left behind.
int automaton::resolve_conflicts(state* s, bool report) {
  const std::size_t n = s->items.size();
  if (n < 2) return 0;
  // Chain every item to the next one with the same cursor token; token_last_ ends up holding
  // each token's first item.
  std::vector<std::uint32_t>& next_same = conflict_scratch_.next_same;
  next_same.assign(n, 0);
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
  std::vector<char>& completed = conflict_scratch_.completed;
  completed.resize(n);
  for (std::size_t i = 0; i < n; ++i) completed[i] = item_completed(s->items[i]);

  // One conflicting pair to report: items a < b and the group data of the moment.
  struct candidate {
    std::uint32_t a, b;        // item positions in the state
    std::uint32_t ia, ib;      // their positions in the group
    std::uint32_t group;       // first entry of the group in members
  };
  std::vector<candidate> candidates;
  std::vector<std::uint32_t>& members = conflict_scratch_.members;  // groups one after the other
  std::vector<std::uint32_t>& reductions_before = conflict_scratch_.reductions_before;
  members.clear();
  reductions_before.clear();
  std::vector<item_counts>& initial_counts = conflict_scratch_.initial_counts;  // per member
  initial_counts.clear();
  pair_set& seen = *conflict_pairs_;  // (production, production) of one group's reports

  int pairs = 0;
  const token* eos = tokens->eos;
  std::vector<std::array<std::uint32_t, 3>> settled;  // by precedence
  for (std::size_t first = 0; first < n; ++first) {
    if (!next_same[first] || token_last_[key[first]] != first + 1) continue;  // not a group's head
    const std::size_t g0 = members.size();
    std::uint32_t shifts = 0, reduces = 0;
    for (std::uint32_t i1 = static_cast<std::uint32_t>(first + 1); i1; i1 = next_same[i1 - 1]) {
      members.push_back(i1 - 1);
      reductions_before.push_back(reduces);
      if (completed[i1 - 1])
        ++reduces;
      else
        ++shifts;
    }
    if (precedence_ && shifts && reduces) {
      settle_by_precedence(s, g0, key[first], settled);
      shifts = reduces = 0;
      for (std::size_t j = g0; j < members.size(); ++j) ++(completed[members[j]] ? reduces : shifts);
      if (members.size() - g0 < 2) continue;  // one action left, or none (nonassoc)
    }
    const std::uint32_t k = shifts + reduces;
    if (report) initial_counts.resize(g0 + k);
    if (reduces == 0) {
      // shifts only: every later item of the group is the same action
      for (std::uint32_t j = 1; j < k; ++j) s->items[members[g0 + j]].set_flag(item::active_bit, false);
      continue;
    }
    const bool on_eos = token_of_index(key[first]) == eos;
    s->conflict_free = 0;
    // every pair but the shift-shift ones
    const std::uint64_t shift_pairs = shifts ? static_cast<std::uint64_t>(shifts) * (shifts - 1) / 2 : 0;
    pairs += static_cast<int>(static_cast<std::uint64_t>(k) * (k - 1) / 2 - shift_pairs);
    std::uint32_t shifts_before = 0;
    for (std::uint32_t j = 0; j < k; ++j) {
      const std::uint32_t at = members[g0 + j];
      item& it = s->items[at];
      item_counts& c = s->counts_at(at);
      if (report) initial_counts[g0 + j] = c;
      std::int32_t lost;
      if (completed[at]) {
        c.conflict_count += static_cast<std::int32_t>(k - 1);
        const std::uint32_t shifts_after = shifts - shifts_before;
        lost = static_cast<std::int32_t>(j + (on_eos ? 0 : shifts_after));
      } else {
        c.conflict_count += static_cast<std::int32_t>(reduces);
        lost = static_cast<std::int32_t>(on_eos ? reductions_before[g0 + j] : 0);
        if (shifts_before) it.set_flag(item::active_bit, false);
        ++shifts_before;
      }
      it.set_flag(item::clean_bit, false);  // every item of the group takes part in a conflict
      c.lost_count += lost;
      if (lost) it.set_flag(item::active_bit, false);
    }
    if (!report) continue;
    // The first conflicting pair of each production pair: a reduction pairs with every later
    // item, a shift with every later reduction.
    seen.clear();
    auto consider = [&](std::uint32_t ia, std::uint32_t ib) {
      const std::uint32_t a = members[g0 + ia], b = members[g0 + ib];
      const std::uint64_t pp = (static_cast<std::uint64_t>(item_production(s->items[a])->id) << 32) |
                               item_production(s->items[b])->id;
      if (!seen.insert(pp)) return;
      candidates.push_back(candidate{a, b, ia, ib, static_cast<std::uint32_t>(g0)});
    };
    std::vector<std::uint32_t> later_reductions;  // group positions of the reductions
    for (std::uint32_t j = 0; j < k; ++j)
      if (completed[members[g0 + j]]) later_reductions.push_back(j);
    std::size_t next_reduction = 0;
    for (std::uint32_t ia = 0; ia < k; ++ia) {
      while (next_reduction < later_reductions.size() && later_reductions[next_reduction] <= ia) ++next_reduction;
      if (completed[members[g0 + ia]]) {
        for (std::uint32_t ib = ia + 1; ib < k; ++ib) consider(ia, ib);
      } else {
        for (std::size_t r = next_reduction; r < later_reductions.size(); ++r) consider(ia, later_reductions[r]);
      }
    }
  }
  const std::string settled_text =
      settled.empty() || !report || precedence_quiet_ ? std::string() : precedence_reports(*s, settled);
  if (candidates.empty()) {
    print_text(settled_text);
    return pairs;
  }

  // In pair order; each report shows the tallies as they stood after its pair: on top of what
  // the items had before this step, a's losses to the items before it (and, for a reduction
  // not on EOS, to the shifts up to b), and b's losses to the items up to a.
  std::sort(candidates.begin(), candidates.end(),
            [](const candidate& x, const candidate& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  std::string report_text = settled_text;  // the state's reports, printed at once
  for (const candidate& c : candidates) {
    const std::uint32_t* group = members.data() + c.group;
    const std::uint32_t* before = reductions_before.data() + c.group;
    const bool on_eos = token_of_index(key[c.a]) == eos;
    const bool a_done = completed[c.a], b_done = completed[c.b];
    std::uint32_t a_lost = a_done ? c.ia : (on_eos ? before[c.ia] : 0);
    if (a_done && !on_eos)
      for (std::uint32_t j = c.ia + 1; j <= c.ib; ++j) a_lost += completed[group[j]] ? 0 : 1;
    const std::uint32_t b_lost = b_done ? c.ia + 1 : (on_eos ? before[c.ia] + (a_done ? 1 : 0) : 0);
    item_counts shown_a = initial_counts[c.group + c.ia], shown_b = initial_counts[c.group + c.ib];
    ++shown_a.conflict_count;  // both have taken part in this pair at least
    ++shown_b.conflict_count;
    shown_a.lost_count += static_cast<std::int32_t>(a_lost);
    shown_b.lost_count += static_cast<std::int32_t>(b_lost);
    const bool reduce_reduce = a_done && b_done;
    if (log_conflicts) conflict_log.push_back(conflict_record{s->serial, s->number, s->items[c.a], s->items[c.b]});
    report_text.append(app.name).append(reduce_reduce ? ": reduce-reduce" : ": shift-reduce");
    report_text.append(" conflict in state ").append(std::to_string(s->number)).append("\n    ");
    report_text.append(conflict_line(*s, c.a, shown_a)).append("\n    ");
    report_text.append(conflict_line(*s, c.b, shown_b)).append("\n");
    if (reduce_reduce)
      ++reduce_reduce_conflicts;
    else
      ++shift_reduce_conflicts;
    ++total_conflicts;
  }
  print_text(report_text);
  return pairs;
}

bool automaton::settle_without_conflicts(state* s, bool live) {
  const std::uint32_t mark = next_token_mark();
  std::size_t reductions = 0;
  for (item& it : s->items) {
    const std::uint32_t ct = core_token(it);
    const std::uint32_t t = ct & ~completed_flag;
    if (token_stamp_[t] != mark) {
      token_stamp_[t] = mark;
      token_last_[t] = ct;
      if (ct & completed_flag) ++reductions;
      continue;
    }
    // The items met so far are as resolve_conflicts leaves them: it turns the same items
    // inactive and never turns one active.
    if ((ct | token_last_[t]) & completed_flag) return false;
    it.set_flag(item::active_bit, false);
  }
  if (!live) return true;
  // every reduction is alone on its token, so live; every token's first shift stays live
  s->live_reductions.clear();
  s->live_reductions.reserve(reductions);
  for (const item& it : s->items) {
    const std::uint32_t ct = core_token(it);
    if (ct & completed_flag)
      s->live_reductions.push_back((static_cast<std::uint64_t>(ct & ~completed_flag) << 32) |
                                   pos_[pos_index_of(it)].prod);
  }
  return true;
}

// The ranks of one resident state (inactive items count too).
void automaton::state_rank(state* s, std::int32_t& rank, std::int32_t& eos_rank, std::int32_t& reduction) {
  std::int32_t r = 0, first = 0;
  int reductions = 0, others = 0, on_eos = 0;
  const std::uint32_t eos = token_index_.at(tokens->eos) | completed_flag;
  for (const item& it : s->items) {
    if (!it.clean()) r = 2;
    const std::uint32_t ct = core_token(it);
    if (ct & completed_flag) {  // item_reduce
      const std::int32_t p = -static_cast<std::int32_t>(prod_[pos_[pos_index_of(it)].prod]->id);
      if (reductions == 0)
        first = p;
      else if (p != first && r < 1)
        r = 1;
      ++reductions;
      if (ct == eos) ++on_eos;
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
  // Items in key order already: the sort would move nothing (and take quadratic time).
  if (std::is_sorted(keys.begin(), keys.end())) return;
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
