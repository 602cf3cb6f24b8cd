// The compact form of a finished state: its item list is dropped and rebuilt on demand by
// replaying the closure from the kernel and the memo runs it copied, with the successors and
// the item order restored, so that a replayed state reads exactly as it did.
#include <algorithm>
#include <cstddef>

#include "automaton/interning.h"
#include "support/diagnostics.h"

// The closure again, from the kernel and the recorded runs: the same items in the same order,
// with every flag at its creation value.
void automaton::replay(state* s) {
  if (indexed_ == s) indexed_ = nullptr;
  take_spare_items(s);
  s->items.reserve(s->item_count);
  s->items.clear();
  if (const std::uint32_t* ids = kernel_ids(s))
    for (std::int32_t k = 0; k < s->kernel_count; ++k) {
      item it;
      it.bits = (ids[k] << 3) | item::kernel_bit | item::active_bit | item::clean_bit;
      s->items.push_back(it);
    }
  s->counts.clear();
  index_state(s);
  closure_memo& memo = *memo_;
  const std::uint32_t mark = new_closure_mark();
  quiet_ = true;
  auto copy_run = [&](std::uint32_t run) {
    if (memo.item_run_mark[run] == mark) return;
    memo.item_run_mark[run] = mark;
    copy_records(s, memo.items.data(run), memo.items.length(run));
  };
  for (std::uint32_t record : runs_of(s)) {
    if (record & 1) {
      const std::uint32_t flat = memo.group_records[record >> 1];
      copy_records(s, memo.group_flat.data(flat), memo.group_flat.length(flat));
    } else {
      copy_run(record >> 1);
    }
  }
  quiet_ = false;
  s->resident = true;
  s->flags_ready = false;
}

// A replayed state's items get their successors back from the transition list, and a state
// that was sorted is sorted again, so that it reads as it did before it was compacted.
void automaton::restore_item_order(state* s) {
  for (item& it : s->items) {
    const position& at = pos_[pos_index_of(it)];
    if (!at.at) continue;
    const std::uint64_t wanted = static_cast<std::uint64_t>(at.at_index) << 32;
    auto f = std::lower_bound(s->transitions.begin(), s->transitions.end(), wanted);
    if (f != s->transitions.end() && (*f >> 32) == at.at_index) it.successor = static_cast<std::uint32_t>(*f);
  }
  if (s->sorted) {
    std::vector<std::uint32_t> keys(s->items.size());
    for (std::size_t i = 0; i < s->items.size(); ++i) keys[i] = item_cursor_token(s->items[i])->id;
    sort_items_like_list(s->items, s->counts, keys);
  }
}

void automaton::expand(state* s, bool full) {
  if (!s->resident) {
    replay(s);
    if (full) note_resident(s);
  }
  if (!full || s->flags_ready) return;
  if (!settle_without_conflicts(s, false)) resolve_conflicts(s, false);
  restore_item_order(s);
  s->flags_ready = true;
}

// What merging reads of a conflict-free state that is about to be merged away: its items in
// order with their successors. Their active flags are not read, so the conflict step is left
// out; a state that survives (a failed trial) is compacted again by the caller.
void automaton::expand_for_merge(state* s) {
  if (s->flags_ready || !s->conflict_free || s->pinned) {
    expand(s);
    return;
  }
  if (!s->resident) replay(s);
  restore_item_order(s);
}

void automaton::compact(state* s) {
  if (s->pinned || !s->resident) return;
  if (indexed_ == s) indexed_ = nullptr;
  if (s->items.capacity() > spare_items_.capacity()) {
    s->items.clear();
    s->items.swap(spare_items_);
  }
  std::vector<item>().swap(s->items);
  std::vector<item_counts>().swap(s->counts);
  s->resident = false;
  s->flags_ready = false;
}

void automaton::take_spare_items(state* s) {
  if (s->items.capacity() >= spare_items_.capacity()) return;
  spare_items_.assign(s->items.begin(), s->items.end());
  s->items.swap(spare_items_);
  std::vector<item>().swap(spare_items_);
}

void automaton::note_resident(state* s) {
  constexpr std::size_t kept = 8;
  resident_.push_back(s->serial);
  if (resident_.size() <= kept) return;
  const std::uint32_t oldest = resident_.front();
  resident_.erase(resident_.begin());
  if (state* old = by_serial_[oldest].get())
    if (old != s) compact(old);
}

// Run when a state's closure has resolved its conflicts: the live reductions and the shifts
// that lost, which with the transitions found later are the state's live actions.
void automaton::record_live_actions(state* s) {
  s->live_reductions.clear();
  const std::uint32_t mark = next_token_mark();
  for (const item& it : s->items) {
    const position& at = pos_[pos_index_of(it)];
    if (at.at && it.active()) token_stamp_[at.at_index] = mark;
  }
  for (const item& it : s->items) {
    const position& at = pos_[pos_index_of(it)];
    if (at.at) {
      if (token_stamp_[at.at_index] == mark) continue;
      token_stamp_[at.at_index] = mark;
      s->live_reductions.push_back((static_cast<std::uint64_t>(at.at_index) << 32) | state::no_shift);
    } else if (it.active()) {
      s->live_reductions.push_back((static_cast<std::uint64_t>(cursor_token_index(it)) << 32) | at.prod);
    }
  }
  s->live_reductions.shrink_to_fit();
}

void automaton::live_actions(const state* s, std::vector<live_action>& out) const {
  out.clear();
  if (s->pinned || !s->sorted) {
    // a merged state's actions are those of its items, which settling left resident with
    // their flags; every other state is sorted by then
    if (!s->resident || !s->flags_ready) throw_exception("live actions of state %d before its actions are settled", s->number);
    for (const item& it : s->items) {
      if (!it.active()) continue;
      live_action a;
      a.on = item_cursor_token(it);
      if (item_completed(it))
        a.reduce = item_production(it);
      else
        a.target = item_successor(it);
      out.push_back(a);
    }
    return;
  }
  // After the conflict step a canonical state has one live action per token, so ascending
  // token id is the order of its sorted items.
  for (std::uint64_t t : s->transitions) {
    const std::uint32_t k = static_cast<std::uint32_t>(t >> 32);
    bool lost = false;
    for (std::uint64_t r : s->live_reductions)
      if ((r >> 32) == k && static_cast<std::uint32_t>(r) == state::no_shift) lost = true;
    if (lost) continue;
    live_action a;
    a.on = token_of_index(k);
    a.target = by_serial_[static_cast<std::uint32_t>(t) - 1].get();
    out.push_back(a);
  }
  for (std::uint64_t r : s->live_reductions) {
    if (static_cast<std::uint32_t>(r) == state::no_shift) continue;
    live_action a;
    a.on = token_of_index(static_cast<std::uint32_t>(r >> 32));
    a.reduce = prod_[static_cast<std::uint32_t>(r)];
    out.push_back(a);
  }
  std::sort(out.begin(), out.end(), [](const live_action& x, const live_action& y) { return x.on->id < y.on->id; });
}

namespace {

// The number of the lowest set bit of a non-zero word.
int lowest_bit(std::uint64_t bits) {
  int n = 0;
  if (!(bits & 0xffffffffu)) n += 32, bits >>= 32;
  if (!(bits & 0xffffu)) n += 16, bits >>= 16;
  if (!(bits & 0xffu)) n += 8, bits >>= 8;
  if (!(bits & 0xfu)) n += 4, bits >>= 4;
  if (!(bits & 0x3u)) n += 2, bits >>= 2;
  return n + static_cast<int>(!(bits & 1u));
}

}  // namespace

automaton::action_cells::action_cells(const automaton& a) : a_(a) {
  unknown_ = a.tokens && a.tokens->unknown ? static_cast<std::int32_t>(a.tokens->unknown->id) : 0;
  const std::uint32_t count = a.tokens ? a.tokens->tokens.count() : 0;
  token_id_.resize(count);
  for (std::uint32_t k = 0; k < count; ++k) token_id_[k] = static_cast<std::int32_t>(a.token_of_index(k)->id);
  lost_.assign(count, 0);
  std::size_t ids = 0;
  for (const std::int32_t id : token_id_) ids = std::max(ids, static_cast<std::size_t>(id) + 1);
  reduction_bits_.assign(ids / 64 + 1, 0);
  reduction_action_.assign(ids, 0);
  state_number_.resize(a.by_serial_.size());
  for (std::size_t i = 0; i < a.by_serial_.size(); ++i)
    state_number_[i] = a.by_serial_[i] ? a.by_serial_[i]->number : 0;
  production_id_.resize(a.prod_.size());
  for (std::size_t i = 0; i < a.prod_.size(); ++i) production_id_[i] = static_cast<std::int32_t>(a.prod_[i]->id);
}

std::size_t automaton::action_cells::bound(const state* s) const {
  if (s->pinned || !s->sorted) return s->resident ? s->items.size() : s->item_count;
  return s->transitions.size() + s->live_reductions.size();
}

std::size_t automaton::action_cells::from_live_actions(const state* s, std::int32_t* ids, std::int32_t* actions) {
  a_.live_actions(s, actions_);
  std::size_t n = 0;
  for (const live_action& act : actions_) {
    ids[n] = act.on ? static_cast<std::int32_t>(act.on->id) : unknown_;
    actions[n++] = act.reduce ? -static_cast<std::int32_t>(act.reduce->id) : act.target ? act.target->number : 0;
  }
  return n;
}

// A canonical state's record read as live_actions reads it: the transitions but those whose
// shift lost, and the live reductions, in ascending token id. The transitions come by token
// index, which mostly is the order of the ids (they are sorted when not), and the reductions in
// item order; they are put in order through a bit set of their token ids and merged with the
// transitions as the set is read. Token ids are unique, so this is the order the sort of
// live_actions gives; a state that somehow held two actions on one token is left to it.
std::size_t automaton::action_cells::of(const state* s, std::int32_t* ids, std::int32_t* actions) {
  if (s->pinned || !s->sorted) return from_live_actions(s, ids, actions);
  if (++mark_ == 0) {
    std::fill(lost_.begin(), lost_.end(), 0);
    mark_ = 1;
  }
  // The reductions into the bit set, by token id; the words from low to high hold them all.
  std::size_t low = reduction_bits_.size(), high = 0;
  bool twice = false;
  for (const std::uint64_t r : s->live_reductions) {
    const std::uint32_t k = static_cast<std::uint32_t>(r >> 32);
    const std::uint32_t p = static_cast<std::uint32_t>(r);
    if (p == state::no_shift) {
      lost_[k] = mark_;
      continue;
    }
    const std::uint32_t id = static_cast<std::uint32_t>(token_id_[k]);
    const std::size_t word = id >> 6;
    const std::uint64_t bit = std::uint64_t{1} << (id & 63);
    twice |= (reduction_bits_[word] & bit) != 0;
    reduction_bits_[word] |= bit;
    reduction_action_[id] = -production_id_[p];
    low = std::min(low, word);
    high = std::max(high, word + 1);
  }
  shifts_.resize(s->transitions.size());
  cell* const shifts = shifts_.data();
  cell* shifts_end = shifts;
  bool ascending = true;  // strictly
  for (const std::uint64_t t : s->transitions) {
    const std::uint32_t k = static_cast<std::uint32_t>(t >> 32);
    if (lost_[k] == mark_) continue;
    const cell c{token_id_[k], state_number_[static_cast<std::uint32_t>(t) - 1]};
    if (shifts_end != shifts && shifts_end[-1].token >= c.token) ascending = false;
    *shifts_end++ = c;
  }
  if (!ascending) {
    std::sort(shifts, shifts_end, [](const cell& x, const cell& y) { return x.token < y.token; });
    for (const cell* c = shifts + 1; c < shifts_end; ++c) twice |= c[-1].token == c->token;
  }
  std::size_t n = 0;
  const cell* shift = shifts;
  for (std::size_t word = low; word < high; ++word) {
    std::uint64_t bits = reduction_bits_[word];
    reduction_bits_[word] = 0;
    while (bits) {
      const std::int32_t id = static_cast<std::int32_t>(word * 64 + static_cast<std::size_t>(lowest_bit(bits)));
      bits &= bits - 1;
      for (; shift != shifts_end && shift->token < id; ++shift, ++n) ids[n] = shift->token, actions[n] = shift->action;
      twice |= shift != shifts_end && shift->token == id;
      ids[n] = id;
      actions[n++] = reduction_action_[static_cast<std::size_t>(id)];
    }
  }
  for (; shift != shifts_end; ++shift, ++n) ids[n] = shift->token, actions[n] = shift->action;
  return twice ? from_live_actions(s, ids, actions) : n;
}
