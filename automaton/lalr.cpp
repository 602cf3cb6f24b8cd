// LALR(1) merging: conflict-free states with equal cores are folded into the first of them.
//
// Method. Each pass takes the states in list order; a conflict-free state A absorbs every later
// conflict-free state B with the same core (the set of (production, dot) pairs of the kernel
// items). The later states of A's core are found through a core index instead of a scan of the
// whole list, and transitions into B are redirected lazily: B forwards to A, and the forwards
// are resolved once at the end. Both give the result of the plain scan and the immediate
// redirect of every item, since nothing reads a successor while the merge runs.
#include <algorithm>
#include <cstddef>

#include "automaton/interning.h"
#include "support/app.h"
#include "support/text.h"
#include "automaton/progress.h"

namespace {

// A set of core numbers, open addressing; ~0 is no core.
class core_set {
 public:
  bool contains(std::uint32_t core) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot(core);; i = (i + 1) & mask) {
      if (slots_[i] == core) return true;
      if (slots_[i] == empty) return false;
    }
  }
  // core must not be in the set yet
  void insert(std::uint32_t core) {
    if ((used_ + 1) * 2 > slots_.size()) {
      std::vector<std::uint32_t> old(slots_.size() * 2, empty);
      old.swap(slots_);
      --shift_;
      for (std::uint32_t c : old)
        if (c != empty) place(c);
    }
    place(core);
    ++used_;
  }
  // Back to the first size, so that clearing costs what the set was filled with.
  void clear() {
    slots_.assign(1024, empty);
    shift_ = 64 - 10;
    used_ = 0;
  }

 private:
  static constexpr std::uint32_t empty = ~0u;
  // Fibonacci hashing: the top bits of the product pick the slot
  std::size_t slot(std::uint32_t core) const {
    return static_cast<std::size_t>((core * 0x9E3779B97F4A7C15ULL) >> shift_);
  }
  void place(std::uint32_t core) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot(core);
    while (slots_[i] != empty) i = (i + 1) & mask;
    slots_[i] = core;
  }
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(1024, empty);
  unsigned shift_ = 64 - 10;  // 2^10 slots
  std::size_t used_ = 0;
};

}  // namespace

// What the merges into one A share: per memo run and then per group of runs, the mark of the A
// that holds all of their items; the A that the mark stands for; its unchangeable cores, those
// met in kernels apart: a kernel holds the few positions of its class, with the lookaheads that
// reach them, so that set stays small however large A grows.
struct automaton::merge_marks {
  std::vector<std::uint32_t> run_mark;
  std::uint32_t mark = 0;
  const state* marked = nullptr;
  core_set done, kernel_done;
};

void automaton::merge_into(state* a, const state* b) {
  index_state(a);
  for (std::size_t j = 0; j < b->items.size(); ++j) {
    const item& from = b->items[j];
    const item_fields f = fields(from);
    const std::size_t k = add_item("merge", a, pos_[pos_index_of(from)].prod, static_cast<std::uint32_t>(f.cursor),
                                   la_of(from), from.kernel(), scope_of(from));
    if (b->conflict_count(j) || b->lost_count(j)) {
      item_counts& c = a->counts_at(k);
      c.lost_count += b->lost_count(j);
      c.conflict_count += b->conflict_count(j);
    }
    item& to = a->items[k];
    if (!to.successor) {
      if (!f.completed) to.set_flag(item::active_bit, false);
      to.successor = from.successor;
    }
  }
}

// merge_into for a B that is still in its compact form, without rebuilding B's item list: B's
// items are its kernel and then the items of its closure runs, in the order a replay would list
// them (a replay drops a repeated core, and merging a repeat changes nothing, so the repeats
// may come through). Of an item whose core A already has, merging changes nothing: A's counts
// stay (B is conflict-free, so its own are zero) and every shifting item of A has its
// successor. A new item is appended as add_item appends it; a new shift goes inactive with B's
// transition on its token. A run whose items have all gone into A since A's run marks were
// set (run_mark[run] == mark) is skipped as a whole, and so is a group of runs whose runs have
// all gone in (its mark follows those of the runs, at memo.items.count() + group). The cores
// that merging can no longer change in A (A has the item, completed or with its successor)
// are kept in sets of A's own (see merge_marks), which answer before the tables of all cores
// are read: the kernels of the states merged into A repeat the same few cores many times over.
void automaton::merge_compact_into(state* a, const state* b, merge_marks& marks) {
  index_state(a);
  std::vector<std::uint32_t>& run_mark = marks.run_mark;
  const std::uint32_t mark = marks.mark;
  auto merge_one = [&](core_set& done, std::uint32_t id, bool kernel) {
    const std::uint32_t core = id >> scope_bits_;
    if (done.contains(core)) return;
    const position& at = pos_[cores_[core].pos];
    std::size_t k;
    if (core_index_[core].stamp == stamp_) {
      k = core_index_[core].slot;
      if (a->items[k].successor || !at.at) {
        done.insert(core);
        return;
      }
    } else {
      k = insert_item("merge", false, a, id, kernel);
      if (!at.at) {
        done.insert(core);
        return;
      }
    }
    std::uint32_t successor = 0;
    const std::uint64_t wanted = static_cast<std::uint64_t>(at.at_index) << 32;
    auto f = std::lower_bound(b->transitions.begin(), b->transitions.end(), wanted);
    if (f != b->transitions.end() && (*f >> 32) == at.at_index) successor = static_cast<std::uint32_t>(*f);
    item& to = a->items[k];
    to.set_flag(item::active_bit, false);
    to.successor = successor;
    if (successor) done.insert(core);
  };
  if (const std::uint32_t* ids = kernel_ids(b))
    for (std::int32_t k = 0; k < b->kernel_count; ++k) merge_one(marks.kernel_done, ids[k], true);
  const closure_memo& memo = *memo_;
  auto merge_run = [&](std::uint32_t run) {
    if (run_mark[run] == mark) return;
    run_mark[run] = mark;
    const std::uint32_t* d = memo.items.data(run);
    for (std::uint32_t k = 0; k < memo.items.length(run); ++k) merge_one(marks.done, d[k] >> 1, (d[k] & 1) != 0);
  };
  const std::size_t groups_at = memo.items.count();
  for (std::uint32_t record : runs_of(b)) {
    if (record & 1) {
      const std::uint32_t g = record >> 1;
      if (run_mark[groups_at + g] == mark) continue;
      run_mark[groups_at + g] = mark;
      const std::uint32_t* runs = memo.group_runs.data(g);
      for (std::uint32_t k = 0; k < memo.group_runs.length(g); ++k) merge_run(runs[k]);
    } else {
      merge_run(record >> 1);
    }
  }
}

int automaton::lalr_merge(bool trial) {
  merge_count = 0;
  // Core classes: states with the same set of kernel (production, dot) pairs, in list order.
  // A class is numbered by the store in the order its core first occurs. A canonical kernel
  // lists each position once per lookahead, so repeats are dropped before the sort.
  run_store class_of_core;
  std::vector<std::vector<std::uint32_t>> classes;  // serials in list order
  std::vector<std::uint32_t> class_of(by_serial_.size(), 0), place_in_class(by_serial_.size(), 0);
  std::vector<std::uint32_t> seen(pos_.size(), 0), core;
  std::uint32_t seen_mark = 0;
  for (state* s : states) {
    core.clear();
    ++seen_mark;
    auto take = [&](const item& it) {
      const std::uint32_t pos = pos_index_of(it);
      if (seen[pos] == seen_mark) return;
      seen[pos] = seen_mark;
      core.push_back(pos);
    };
    if (s->stray_kernel || s->resident) {
      expand(s);
      for (const item& it : s->items)
        if (it.kernel()) take(it);
    } else {
      if (const std::uint32_t* ids = kernel_ids(s))
        for (std::int32_t k = 0; k < s->kernel_count; ++k) {
          item it;
          it.bits = ids[k] << 3;
          take(it);
        }
    }
    std::sort(core.begin(), core.end());  // a set: order does not matter
    const std::uint32_t c = class_of_core.intern(core);
    if (c == classes.size()) classes.emplace_back();
    class_of[s->serial] = c;
    place_in_class[s->serial] = static_cast<std::uint32_t>(classes[c].size());
    classes[c].push_back(s->serial);
  }
  forward_.assign(by_serial_.size(), 0);
  std::vector<char> absorbed(by_serial_.size(), 0);  // took in at least one other state
  // Per memo run: the mark of the state A whose items include all of the run's items.
  // Per group of runs, after those: the mark of the A that holds all of the group's runs.
  merge_marks marks;
  marks.run_mark.assign(memo_->items.count() + memo_->group_runs.count(), 0);
  std::size_t live = states.count();

  for (;;) {
    int merged = 0;
    std::int64_t visited = 0;
    std::vector<std::uint32_t> order;
    for (const state* s : states) order.push_back(s->serial);
    for (std::uint32_t serial : order) {
      state* a = by_serial_[serial].get();
      if (!a) continue;  // merged away earlier in this pass
      ++visited;
      if (trace_.progress) progress_.update(visited);
      if (!a->conflict_free) continue;
      const std::vector<std::uint32_t>& members = classes[class_of[a->serial]];
      for (std::size_t k = place_in_class[a->serial] + 1; k < members.size(); ++k) {
        state* b = by_serial_[members[k]].get();
        if (!b || !b->conflict_free) continue;
        if (!a->pinned) {
          expand(a);
          a->pinned = true;
        }
        if (!trial && !trace_.debug && !b->sorted && !b->pinned) {
          if (marks.marked != a) {
            // A holds the items of its own runs
            marks.marked = a;
            const std::uint32_t mark = ++marks.mark;
            marks.done.clear();
            marks.kernel_done.clear();
            std::vector<std::uint32_t>& run_mark = marks.run_mark;
            const closure_memo& memo = *memo_;
            for (std::uint32_t record : runs_of(a)) {
              if (record & 1) {
                const std::uint32_t g = record >> 1;
                run_mark[memo.items.count() + g] = mark;
                const std::uint32_t* runs = memo.group_runs.data(g);
                for (std::uint32_t r = 0; r < memo.group_runs.length(g); ++r) run_mark[runs[r]] = mark;
              } else {
                run_mark[record >> 1] = mark;
              }
            }
          }
          merge_compact_into(a, b, marks);
        } else {
          const bool b_was_ready = b->flags_ready;
          expand_for_merge(b);
          if (trial) {
            state copy = *a;  // the whole record, so that the trial sees every field of a
            merge_into(&copy, b);
            const int pairs = resolve_conflicts(&copy, false);
            indexed_ = nullptr;
            if (pairs) {
              if (!b_was_ready) compact(b);  // its items lack the flags of a full expansion
              print("%s: theory PROVED FALSE : merging state %d into %d would have created conflicts\n",
                    "automaton::lalr_merge", b->number, a->number);
              continue;
            }
          }
          merge_into(a, b);
        }
        absorbed[a->serial] = 1;
        forward_[b->serial] = a->serial + 1;
        if (indexed_ == b) indexed_ = nullptr;
        by_serial_[b->serial].reset();
        --live;
        if (trace_.progress) {
          progress_.set_total(static_cast<std::int64_t>(live));
          progress_.draw();
        }
        ++merge_count;
        ++merged;
      }
    }
    if (merged) {
      // states refers to the records; dropping entries destroys nothing
      states.clear();
      for (std::uint32_t serial : order)
        if (state* s = by_serial_[serial].get()) states.append(s);
    }
    if (!merged) break;
  }
  if (trace_.progress) {
    progress_.draw();
    print("\n");
  }

  // Resolve the forwards: a merged state leads to the state that absorbed it, possibly
  // through several merges.
  auto resolve = [&](std::uint32_t serial1) {
    while (serial1 && !by_serial_[serial1 - 1]) serial1 = forward_[serial1 - 1];
    return serial1;
  };
  for (state* s : states) {
    for (item& it : s->items)
      if (it.successor) it.successor = resolve(it.successor);
    for (std::uint64_t& t : s->transitions)
      t = (t & ~0xffffffffULL) | resolve(static_cast<std::uint32_t>(t));
  }
  std::int32_t number = 0;
  for (state* s : states) s->number = ++number;
  states_after_merge = static_cast<int>(states.count());

  // A merge can give a state two live reductions on one token (the grammar is LR(1) but not
  // LALR(1)). Such a clash is a reduce-reduce conflict like any other: the conflict step
  // reports it for the merged state under its new number, counts it and keeps the earlier
  // reduction, so the summary, the verdict and the tables agree. Without a clash the step
  // changes nothing; the trial mode never lets one arise.
  // What precedence settled in B is settled again in A, where B's items arrived as they were
  // before the conflict step; it was reported when B was built.
  precedence_quiet_ = true;
  if (!trial || precedence_)
    for (state* s : states)
      if (absorbed[s->serial]) resolve_conflicts(s, true);
  precedence_quiet_ = false;
  return merge_count;
}
