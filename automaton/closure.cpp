// The two-phase closure of a canonical LR(1) state, with the shared closure memo.
//
// Method. A state is closed as soon as it is created. Phase 1 adds, for every item whose dot
// stands before a non-terminal B, the items of B's productions with every lookahead in FIRST of
// the rest of the item (and the item's own lookahead when that rest is nullable); phase 2 does
// the same, from the dot on, for the scoped productions of the item's effective scope. The
// lookaheads come from `follow`, a walk over the grammar bounded by a visited set; its output
// for one (closed item's production, added production, position, lookahead) is kept in the
// closure memo and copied into every later state that asks for the same combination, which is
// what makes canonical construction of large grammars affordable.

#include <algorithm>
#include <cstddef>

#include "automaton/interning.h"
#include "support/app.h"
#include "support/text.h"

// follow, as an explicit stack so that long chains of productions cannot exhaust the call
// stack; frames run in exactly the order of the recursive walk.
void automaton::follow(state* s, std::uint32_t iprod, bool has_la, std::uint32_t la, std::uint32_t iscope,
                       std::uint32_t pprod, std::uint32_t pos, std::vector<std::uint32_t>& out) {
  using frame = closure_memo::follow_frame;
  // every item added here is (pprod, first cursor after the nulls, lookahead); without the
  // trace the item is added in place, as add_item would add it
  const bool direct = !(trace_.debug != 0 && !quiet_) && indexed_ == s && !core_table_.empty();
  const std::uint32_t pcursor = memo_->first_cursor[pprod];
  const std::size_t pbase = static_cast<std::size_t>(pos_index(pprod, pcursor)) * nla_;
  auto emit = [&](const frame& f, std::uint32_t lookahead, const char* label) {
    if (!direct) {
      const std::size_t at = add_item(label, s, pprod, 1, lookahead, false, f.iscope);
      out.push_back((s->items[at].identity() << 1) | (s->items[at].kernel() ? 1u : 0u));
      return;
    }
    const std::uint32_t known = core_table_[pbase + lookahead];
    const std::uint32_t id =
        known == id_map::none ? make_identity(pprod, pcursor, lookahead, f.iscope) : (known << scope_bits_) | f.iscope;
    const std::uint32_t core = id >> scope_bits_;
    if (core_index_[core].stamp == stamp_) {
      const item& e = s->items[core_index_[core].slot];
      out.push_back((e.identity() << 1) | (e.kernel() ? 1u : 0u));
      return;
    }
    core_index_[core] = core_entry{stamp_, static_cast<std::uint32_t>(s->items.size())};
    s->items.emplace_back().bits = (id << 3) | item::active_bit | item::clean_bit;
    if (!s->counts.empty()) s->counts.emplace_back();
    out.push_back(id << 1);
  };
  // the walk from the end of the closed item's production is that one step
  if (pos >= prod_[iprod]->tokens.count()) {
    if (has_la) emit(frame{iprod, la, iscope, pos, has_la, 0, 0, 0}, la, "follow.reduce");
    return;
  }
  std::vector<frame>& stack = memo_->follow_stack;
  stack.clear();
  stack.push_back(frame{iprod, la, iscope, pos, has_la, 0, 0, 0});
  if (memo_->null_index == ~0u) memo_->null_index = token_index_.at(tokens->null);
  const std::uint32_t null_index = memo_->null_index;
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.stage == 0) {
      const std::uint32_t v = pos_index(f.iprod, f.pos);
      if (visited_stamp_[v] == visited_mark_) {
        stack.pop_back();
        continue;
      }
      visited_stamp_[v] = visited_mark_;
      const production* ip = prod_[f.iprod];
      if (f.pos >= ip->tokens.count()) {
        if (f.has_la) emit(f, f.la, "follow.reduce");
        stack.pop_back();
        continue;
      }
      token* t = ip->tokens.get(f.pos);
      f.t = pos_[pos_index(f.iprod, f.pos)].at_index;
      f.stage = 1;
      if (t->nullable) {
        const frame next{f.iprod, f.la, f.iscope, f.pos + 1, f.has_la, 0, 0, 0};
        stack.push_back(next);
        continue;
      }
    }
    if (f.stage == 1) {
      if (f.t == null_index) {
        stack.pop_back();
        continue;
      }
      token* t = prod_[f.iprod]->tokens.get(f.pos);
      if (!t->terminal) {
        if (!f.has_la && f.t == lhs_of_[f.iprod]) {
          stack.pop_back();
          continue;
        }
        f.stage = 2;
        f.next_q = 0;
      } else {
        emit(f, token_la_[f.t], "follow.shift");
        stack.pop_back();
        continue;
      }
    }
    // stage 2: one production of the non-terminal at a time
    const std::vector<std::uint32_t>& qs = prods_of_lhs_[f.t];
    if (f.next_q >= qs.size()) {
      stack.pop_back();
      continue;
    }
    const std::uint32_t q = qs[f.next_q++];
    const std::uint32_t jscope = prod_scope_[q] != ~0u ? prod_scope_[q] : goal_scope_;
    stack.push_back(frame{q, 0, jscope, 1, false, 0, 0, 0});
  }
}

void automaton::close(state* s) {
  if (trace_.debug) {
    print("\n--------------------------------------------------------\n");
    print("%s: Closing state %d of %d\n", app.name, s->number, static_cast<int>(states.count()));
    print_text(state_text(*s) + "\n");
  }
  if (s->items.empty()) {
    resolve_conflicts(s, true);
    store_kernel(s);
    return;
  }
  take_spare_items(s);
  index_state(s);
  std::vector<std::uint32_t> entry;
  std::size_t phase1 = 0, phase2 = 0;  // items before these have had the phase
  closure_memo& memo = *memo_;
  // With -G every copy is traced, so nothing may be skipped; otherwise a run that this
  // closure has copied once is skipped when it comes again.
  const bool skip_repeats = !trace_.debug;
  const std::uint32_t mark = new_closure_mark();
  std::vector<std::uint32_t>& runs = runs_scratch_;  // s->runs once the closure is done
  // runs[0, nruns) is the list; the scratch vector only grows, so that adding a run stays inline
  std::size_t nruns = 0;
  auto add_run = [&](std::uint32_t record) {
    if (nruns == runs.size()) runs.resize(std::max<std::size_t>(64, 2 * runs.size()));
    runs[nruns++] = record;
  };
  // The compact form keeps every run that added an item, in order; replaying them gives the
  // same list (a run that added nothing adds nothing when copied again).
  auto copy_run = [&](std::uint32_t run) {
    if (skip_repeats) {
      if (memo.item_run_mark[run] == mark) return;
      memo.item_run_mark[run] = mark;
    }
    const std::size_t before = s->items.size();
    const std::uint32_t* d = memo.items.data(run);
    const std::uint32_t length = memo.items.length(run);
    if (skip_repeats)
      copy_records(s, d, length);
    else
      for (std::uint32_t k = 0; k < length; ++k) copy_item("close", s, d[k] >> 1, (d[k] & 1) != 0);
    if (s->items.size() != before) add_run(run << 1);
  };
  // Without scoped productions an entry is only ever asked for by phase 1 when its group is
  // missing, which is the first time for that (position, lookahead): the entry is missing too,
  // so the entries need no keys unless the -G trace (which has no groups) or phase 2 asks.
  const bool keyed = !skip_repeats || scoped_;
  // The run for one (item, production): from the memo, or computed by follow in this state.
  auto apply = [&](std::size_t i, std::uint32_t p, std::uint32_t pos) {
    const item it = s->items[i];
    const std::uint32_t la = la_of(it);
    const std::uint32_t iprod = pos_[pos_index_of(it)].prod;
    const std::uint32_t ipos = pos_index(iprod, pos);
    const std::uint64_t key = memo_key(ipos, p, la);
    std::uint32_t run = keyed ? memo.entries.find(key) : id_map::none;
    if (run != id_map::none) {
      copy_run(run);
      return run;
    }
    entry.clear();
    if (++visited_mark_ == 0) {
      std::fill(visited_stamp_.begin(), visited_stamp_.end(), 0);
      visited_mark_ = 1;
    }
    const std::size_t before = s->items.size();
    follow(s, iprod, true, la, effective_scope(it), p, pos, entry);
    run = memo.items.intern(entry);
    if (s->items.size() != before) add_run(run << 1);
    if (keyed) memo.entries.insert(key, run);
    if (memo.item_run_mark.size() <= run) memo.item_run_mark.resize(memo.items.count() * 2, 0);
    memo.item_run_mark[run] = mark;
    return run;
  };
  std::vector<std::uint32_t> group;
  // Phase 1 of one item: all productions of the non-terminal at its dot.
  // The group of (position after the dot, lookahead) is the group of the item's core.
  auto phase1_item = [&](std::size_t i) {
    const std::uint32_t core = core_of(s->items[i]);
    if (skip_repeats) {
      const std::uint32_t g = core_group_[core];
      if (g != no_group) {
        if (memo.group_run_mark[g] == mark) return;
        memo.group_run_mark[g] = mark;
        // one record for the group instead of one per run; the group's records in one piece
        // add what its runs would add one by one (a run copied before adds nothing again)
        const std::size_t before = s->items.size();
        const std::uint32_t flat = memo.group_records[g];
        copy_records(s, memo.group_flat.data(flat), memo.group_flat.length(flat));
        if (s->items.size() != before) add_run((g << 1) | 1);
        return;
      }
    }
    group.clear();
    const std::uint32_t pos = pos_[pos_index_of(s->items[i])].cursor + 1;
    for (std::uint32_t p : prods_of_lhs_[core_steps_[core].token]) group.push_back(apply(i, p, pos));
    if (!skip_repeats || core_group_[core] != no_group) return;
    const std::uint32_t g = memo.group_runs.intern(group);
    core_group_[core] = g;
    if (memo.group_records.size() <= g) {
      std::vector<std::uint32_t>& flat = memo.flat_scratch;
      flat.clear();
      for (std::uint32_t run : group) {
        const std::uint32_t* d = memo.items.data(run);
        flat.insert(flat.end(), d, d + memo.items.length(run));
      }
      memo.group_records.push_back(memo.group_flat.intern(flat));
    }
    if (memo.group_run_mark.size() <= g) memo.group_run_mark.resize(memo.group_runs.count() * 2, 0);
    memo.group_run_mark[g] = mark;
  };
  for (;;) {
    const std::size_t n = s->items.size();
    if (trace_.debug) {
      print("\n");
      print("%s: Closing state %d -- phase 1 (lhs == cursor_token)\n", app.name, s->number);
      print_text(state_text(*s) + "\n");
    }
    for (; phase1 < s->items.size(); ++phase1)
      if (core_group_[core_of(s->items[phase1])] != nothing_to_close) phase1_item(phase1);
    if (trace_.debug) {
      print("\n");
      print("%s: Closing state %d -- phase 2 (prod->scope == scope)\n", app.name, s->number);
      print_text(state_text(*s) + "\n");
    }
    if (!scoped_) phase2 = s->items.size();
    for (; phase2 < s->items.size(); ++phase2) {
      const item it = s->items[phase2];
      const auto& ps = prods_of_scope_[effective_scope(it)];
      if (ps.empty()) continue;
      const std::uint32_t cursor = pos_[pos_index_of(it)].cursor;
      for (std::uint32_t p : ps) apply(phase2, p, cursor);
    }
    if (s->items.size() == n) break;
  }
  if (!settle_without_conflicts(s, true)) {
    resolve_conflicts(s, true);
    record_live_actions(s);
  }
  s->flags_ready = true;
  std::vector<std::uint32_t>& list = memo.flat_scratch;
  list.assign(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(nruns));
  s->runs = memo.state_runs.intern(list);
  s->item_count = static_cast<std::uint32_t>(s->items.size());
  store_kernel(s);
  state_rank(s, s->lr_rank, s->eos_lr_rank, s->default_reduction);
  s->rank_known = true;
}

automaton::record_span automaton::runs_of(const state* s) const {
  if (s->runs == ~0u) return record_span{nullptr, 0};
  return record_span{memo_->state_runs.data(s->runs), memo_->state_runs.length(s->runs)};
}
