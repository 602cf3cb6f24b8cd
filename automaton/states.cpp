// Canonical LR(1) state construction: items with one lookahead each, the two-phase closure
// with the shared closure memo, and the breadth-first successor walk.
//
// Method. A state is closed as soon as it is created. Phase 1 adds, for every item whose dot
// stands before a non-terminal B, the items of B's productions with every lookahead in FIRST of
// the rest of the item (and the item's own lookahead when that rest is nullable); phase 2 does
// the same, from the dot on, for the scoped productions of the item's effective scope. The
// lookaheads come from `follow`, a walk over the grammar bounded by a visited set; its output
// for one (closed item's production, added production, position, lookahead) is kept in the
// closure memo and copied into every later state that asks for the same combination, which is
// what makes canonical construction of large grammars affordable.
//
// Scale. The same-item search of a state is a stamp array over item cores (production, dot,
// lookahead), so adding an item costs O(1); the search for an existing equal state goes
// through a hash of the kernel set. Both give exactly the answer of the linear searches they
// replace: a state never holds two items of one core, and the state found is the first equal
// one in creation order.
#include <algorithm>
#include <cstddef>
#include <limits>

#include "automaton/automaton.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/text.h"
#include "support/timer.h"

namespace {

std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

}  // namespace

// A map from 64-bit keys to 32-bit values, open addressing; ~0 is no key.
class id_map {
 public:
  static constexpr std::uint32_t none = ~0u;
  std::uint32_t find(std::uint64_t key) const {
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = mix64(key) & mask;; i = (i + 1) & mask) {
      if (keys_[i] == key) return values_[i];
      if (keys_[i] == empty_key) return none;
    }
  }
  void insert(std::uint64_t key, std::uint32_t value) {
    if ((used_ + 1) * 2 > keys_.size()) grow();
    place(key, value);
    ++used_;
  }
  std::size_t size() const { return used_; }

 private:
  static constexpr std::uint64_t empty_key = ~0ULL;
  void place(std::uint64_t key, std::uint32_t value) {
    const std::size_t mask = keys_.size() - 1;
    std::size_t i = mix64(key) & mask;
    while (keys_[i] != empty_key) i = (i + 1) & mask;
    keys_[i] = key;
    values_[i] = value;
  }
  void grow() {
    std::vector<std::uint64_t> old_keys(keys_.size() * 2, empty_key);
    std::vector<std::uint32_t> old_values(keys_.size() * 2);
    old_keys.swap(keys_);
    old_values.swap(values_);
    for (std::size_t i = 0; i < old_keys.size(); ++i)
      if (old_keys[i] != empty_key) place(old_keys[i], old_values[i]);
  }
  std::vector<std::uint64_t> keys_ = std::vector<std::uint64_t>(1024, empty_key);
  std::vector<std::uint32_t> values_ = std::vector<std::uint32_t>(1024);
  std::size_t used_ = 0;
};

// Runs of 32-bit records, stored once per distinct content: equal runs share one id. The pool
// is chunked, so growth never copies it.
class run_store {
 public:
  std::uint32_t intern(const std::vector<std::uint32_t>& run) {
    std::uint64_t h = mix64(run.size() + 1);
    for (std::uint32_t r : run) h = mix64(h ^ r);
    for (std::uint32_t id = first_.find(h); id != id_map::none; id = next_[id])
      if (equal(id, run)) return id;
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < run.size()) {
      chunks_.emplace_back();
      chunks_.back().reserve(std::max<std::size_t>(chunk_size, run.size()));
    }
    const std::uint32_t id = static_cast<std::uint32_t>(spans_.size());
    spans_.push_back(span{static_cast<std::uint32_t>(chunks_.size() - 1),
                          static_cast<std::uint32_t>(chunks_.back().size()), static_cast<std::uint32_t>(run.size())});
    chunks_.back().insert(chunks_.back().end(), run.begin(), run.end());
    records_ += run.size();
    const std::uint32_t head = first_.find(h);
    next_.push_back(id_map::none);
    if (head == id_map::none) {
      first_.insert(h, id);
    } else {
      next_[id] = next_[head];
      next_[head] = id;
    }
    return id;
  }
  const std::uint32_t* data(std::uint32_t id) const { return chunks_[spans_[id].chunk].data() + spans_[id].offset; }
  std::uint32_t length(std::uint32_t id) const { return spans_[id].length; }
  std::size_t count() const { return spans_.size(); }
  std::uint64_t records() const { return records_; }

 private:
  static constexpr std::size_t chunk_size = 1u << 20;
  struct span {
    std::uint32_t chunk, offset, length;
  };
  bool equal(std::uint32_t id, const std::vector<std::uint32_t>& run) const {
    if (spans_[id].length != run.size()) return false;
    const std::uint32_t* d = data(id);
    for (std::size_t i = 0; i < run.size(); ++i)
      if (d[i] != run[i]) return false;
    return true;
  }
  std::vector<std::vector<std::uint32_t>> chunks_;
  std::vector<span> spans_;
  id_map first_;
  std::vector<std::uint32_t> next_;
  std::uint64_t records_ = 0;
};

// The closure memo. entries maps (closed item's position, added production, lookahead) to the
// run of item records (identity << 1 | kernel flag) that follow produced for it. groups
// caches, per (closed item's position, lookahead), the entry runs of all productions of the
// non-terminal at that position, in production order, so that phase 1 of an item costs one
// lookup once every entry exists.
struct automaton::closure_memo {
  id_map entries;
  run_store items;
  id_map groups;
  run_store group_runs;  // runs of entry run ids
  // Per run id: the closure (its mark) that has already copied it; a second copy into the
  // same state adds nothing.
  std::vector<std::uint32_t> item_run_mark, group_run_mark;
};

automaton::automaton() : memo_(new closure_memo) {}
automaton::~automaton() = default;

// ---------------------------------------------------------------------------------------------
// Grammar numbering

void automaton::index_grammar() {
  prod_.clear();
  pos_base_.clear();
  pos_.clear();
  la_token_.clear();
  la_token_index_.clear();
  la_index_.clear();
  scope_index_.clear();
  token_index_.clear();
  scope_token_.clear();
  token_la_.clear();
  for (token* t : tokens->tokens) {
    token_index_.emplace(t, static_cast<std::uint32_t>(token_index_.size()));
    token_la_.push_back(t->terminal ? static_cast<std::uint32_t>(la_token_.size()) : ~0u);
    if (t->terminal) {
      la_token_index_.push_back(static_cast<std::uint32_t>(token_index_.size() - 1));
      la_index_.emplace(t, static_cast<std::uint32_t>(la_token_.size()));
      la_token_.push_back(t);
    }
  }
  for (production* p : productions->productions) {
    const std::uint32_t k = static_cast<std::uint32_t>(prod_.size());
    prod_.push_back(p);
    pos_base_.push_back(static_cast<std::uint32_t>(pos_.size()));
    for (std::uint32_t c = 0; c <= p->tokens.count(); ++c)
      pos_.push_back(position{k, c, c < p->tokens.count() ? p->tokens.get(c) : nullptr,
                              c < p->tokens.count() ? token_index_.at(p->tokens.get(c)) : ~0u});
  }
  scope_token_.push_back(goal);
  scope_index_.emplace(goal, 0);
  goal_scope_ = 0;
  for (production* p : prod_)
    if (p->has_scope && scope_index_.emplace(p->lhs(), static_cast<std::uint32_t>(scope_token_.size())).second)
      scope_token_.push_back(p->lhs());
  nla_ = static_cast<std::uint32_t>(la_token_.size());
  nscopes_ = static_cast<std::uint32_t>(scope_token_.size());

  prods_of_lhs_.assign(token_index_.size(), {});
  prods_of_scope_.assign(nscopes_, {});
  lhs_of_.clear();
  prod_scope_.clear();
  for (std::uint32_t k = 0; k < prod_.size(); ++k) {
    production* p = prod_[k];
    lhs_of_.push_back(token_index_.at(p->lhs()));
    prods_of_lhs_[lhs_of_.back()].push_back(k);
    prod_scope_.push_back(p->has_scope ? scope_index_.at(p->lhs()) : ~0u);
    if (p->has_scope) {
      auto s = scope_index_.find(p->scope);
      if (s != scope_index_.end()) prods_of_scope_[s->second].push_back(k);
    }
  }

  la_bits_ = 0;
  while ((1u << la_bits_) < nla_) ++la_bits_;
  scope_bits_ = 0;
  while ((1u << scope_bits_) < nscopes_) ++scope_bits_;
  la_mask_ = (1u << la_bits_) - 1;
  scope_mask_ = (1u << scope_bits_) - 1;
  pos_shift_ = la_bits_ + scope_bits_;
  const std::uint64_t cores = static_cast<std::uint64_t>(pos_.size()) << la_bits_;
  if (pos_.size() >= (1u << 24) || prod_.size() >= (1u << 20) || nla_ >= (1u << 20) ||
      (cores << scope_bits_) >= (1u << 29))
    throw_exception("grammar too large for the automaton: %u productions, %u positions, %u terminals, %u scopes",
                    static_cast<unsigned>(prod_.size()), static_cast<unsigned>(pos_.size()),
                    static_cast<unsigned>(nla_), static_cast<unsigned>(nscopes_));
  token_stamp_.assign(token_index_.size(), 0);
  token_last_.assign(token_index_.size(), 0);
  token_mark_ = 0;
  core_index_.assign(cores, core_entry{});
  visited_stamp_.assign(pos_.size(), 0);
  stamp_ = 0;
  visited_mark_ = 0;
  indexed_ = nullptr;
}

std::uint32_t automaton::make_identity(std::uint32_t prod, std::uint32_t cursor, std::uint32_t la,
                                       std::uint32_t scope) const {
  return (((pos_index(prod, cursor) << la_bits_) | la) << scope_bits_) | scope;
}

std::uint32_t automaton::scope_index(const token* t) const {
  auto s = scope_index_.find(t);
  return s == scope_index_.end() ? goal_scope_ : s->second;
}

std::uint32_t automaton::skip_nulls(std::uint32_t prod, std::uint32_t cursor) const {
  const production* p = prod_[prod];
  while (cursor < p->tokens.count() && p->tokens.get(cursor) == tokens->null) ++cursor;
  return cursor;
}

item_fields automaton::fields(const item& it) const {
  const std::uint32_t id = it.identity();
  const std::uint32_t core = id >> scope_bits_;
  const position& pos = pos_[core >> la_bits_];
  item_fields f;
  f.production = prod_[pos.prod];
  f.cursor = static_cast<std::int32_t>(pos.cursor);
  f.lookahead = la_token_[core & la_mask_];
  f.scope = scope_token_[id & scope_mask_];
  f.completed = pos.at == nullptr;
  f.cursor_token = f.completed ? f.lookahead : pos.at;
  return f;
}
production* automaton::item_production(const item& it) const { return prod_[pos_[it.identity() >> pos_shift_].prod]; }
std::int32_t automaton::item_cursor(const item& it) const {
  return static_cast<std::int32_t>(pos_[it.identity() >> pos_shift_].cursor);
}
token* automaton::item_lookahead(const item& it) const { return la_token_[(it.identity() >> scope_bits_) & la_mask_]; }
token* automaton::item_scope(const item& it) const { return scope_token_[it.identity() & scope_mask_]; }
bool automaton::item_completed(const item& it) const { return pos_[it.identity() >> pos_shift_].at == nullptr; }
token* automaton::item_cursor_token(const item& it) const {
  token* at = pos_[it.identity() >> pos_shift_].at;
  return at ? at : item_lookahead(it);
}
std::uint32_t automaton::item_key(const item& it) const {
  return (item_production(it)->id << 20) + (item_lookahead(it)->id << 8) + static_cast<std::uint32_t>(item_cursor(it));
}
state* automaton::item_successor(const item& it) const {
  return it.successor ? by_serial_[it.successor - 1].get() : nullptr;
}

std::uint32_t automaton::effective_scope(const item& it) const {
  const std::uint32_t prod = pos_[it.identity() >> pos_shift_].prod;
  return prod_scope_[prod] != ~0u ? prod_scope_[prod] : it.identity() & scope_mask_;
}

std::uint64_t automaton::item_record_count() const {
  std::uint64_t n = 0;
  for (const state* s : states) n += s->items.size();
  return n;
}

std::uint32_t automaton::new_closure_mark() {
  if (++closure_mark_ == 0) {
    std::fill(memo_->item_run_mark.begin(), memo_->item_run_mark.end(), 0);
    std::fill(memo_->group_run_mark.begin(), memo_->group_run_mark.end(), 0);
    closure_mark_ = 1;
  }
  return closure_mark_;
}

std::uint32_t automaton::next_token_mark() {
  if (++token_mark_ == 0) {
    std::fill(token_stamp_.begin(), token_stamp_.end(), 0);
    token_mark_ = 1;
  }
  return token_mark_;
}

std::uint64_t automaton::memo_entry_count() const { return memo_->entries.size(); }
std::uint64_t automaton::memo_record_count() const { return memo_->items.records(); }

// ---------------------------------------------------------------------------------------------
// Items

void automaton::index_state(const state* s) {
  if (indexed_ == s) return;
  if (++stamp_ == 0) {
    std::fill(core_index_.begin(), core_index_.end(), core_entry{});
    stamp_ = 1;
  }
  indexed_ = s;
  for (std::size_t i = 0; i < s->items.size(); ++i) {
    const std::uint32_t core = s->items[i].identity() >> scope_bits_;
    core_index_[core] = core_entry{stamp_, static_cast<std::uint32_t>(i)};
  }
}

std::size_t automaton::add_item(const char* label, state* s, std::uint32_t prod, std::uint32_t cursor,
                                std::uint32_t la, bool kernel, std::uint32_t scope) {
  cursor = skip_nulls(prod, cursor);
  return insert_item(label, false, s, make_identity(prod, cursor, la, scope), kernel);
}

std::size_t automaton::copy_item(const char* label, state* s, std::uint32_t id, bool kernel) {
  return insert_item(label, true, s, id, kernel);
}

// add item and copy item differ only in the trace and in kernel_count, which copies keep.
std::size_t automaton::insert_item(const char* label, bool copying, state* s, std::uint32_t id, bool kernel) {
  const std::uint32_t core = id >> scope_bits_;
  const bool trace = trace_.debug != 0 && !quiet_;
  if (trace) {
    item probe;
    probe.bits = id << 3;
    print(copying ? "AT.COPY:%s: state %d. %s :: " : "AT.ADD:%s: state %d. %s :: ", label, s->number,
          item_scope(probe)->name.c_str());
  }
  if (indexed_ == s && core_index_[core].stamp == stamp_) {
    const std::size_t at = core_index_[core].slot;
    if (trace)
      print("%s    %s (exists)\n", dotted_item_text(s->items[at], false).c_str(),
            la_token_[core & la_mask_]->name.c_str());
    return at;
  }
  item it;
  it.bits = (id << 3) | item::active_bit | item::clean_bit | (kernel ? item::kernel_bit : 0);
  s->items.push_back(it);
  if (!s->counts.empty()) s->counts.emplace_back();
  if (!copying && kernel) ++s->kernel_count;
  if (copying && kernel) s->stray_kernel = true;
  const std::size_t at = s->items.size() - 1;
  if (indexed_ == s) {
    core_index_[core] = core_entry{stamp_, static_cast<std::uint32_t>(at)};
  }
  if (trace) print("%s    %s (new)\n", dotted_item_text(it, false).c_str(), la_token_[core & la_mask_]->name.c_str());
  return at;
}

// ---------------------------------------------------------------------------------------------
// Closure

// follow, as an explicit stack so that long chains of productions cannot exhaust the call
// stack; frames run in exactly the order of the recursive walk.
void automaton::follow(state* s, std::uint32_t iprod, bool has_la, std::uint32_t la, std::uint32_t iscope,
                       std::uint32_t pprod, std::uint32_t pos, std::vector<std::uint32_t>& out) {
  struct frame {
    std::uint32_t iprod, la, iscope, pos;
    bool has_la;
    std::uint8_t stage;
    std::uint32_t next_q;
    std::uint32_t t;  // token index at pos (stages 1 and 2)
  };
  std::vector<frame> stack;
  stack.push_back(frame{iprod, la, iscope, pos, has_la, 0, 0, 0});
  const std::uint32_t null_index = token_index_.at(tokens->null);
  auto emit = [&](const frame& f, std::uint32_t lookahead, const char* label) {
    const std::size_t at = add_item(label, s, pprod, 1, lookahead, false, f.iscope);
    out.push_back((s->items[at].identity() << 1) | (s->items[at].kernel() ? 1u : 0u));
  };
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
    return;
  }
  index_state(s);
  std::vector<std::uint32_t> entry;
  std::size_t phase1 = 0, phase2 = 0;  // items before these have had the phase
  closure_memo& memo = *memo_;
  // With -G every copy is traced, so nothing may be skipped; otherwise a run that this
  // closure has copied once is skipped when it comes again.
  const bool skip_repeats = !trace_.debug;
  const std::uint32_t mark = new_closure_mark();
  s->runs.clear();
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
    for (std::uint32_t k = 0; k < length; ++k) copy_item("close", s, d[k] >> 1, (d[k] & 1) != 0);
    if (s->items.size() != before) s->runs.push_back(run << 1);
  };
  // The run for one (item, production): from the memo, or computed by follow in this state.
  auto apply = [&](std::size_t i, std::uint32_t p, std::uint32_t pos) {
    const item it = s->items[i];
    const std::uint32_t core = it.identity() >> scope_bits_;
    const std::uint32_t la = core & la_mask_;
    const std::uint32_t iprod = pos_[core >> la_bits_].prod;
    const std::uint32_t ipos = pos_index(iprod, pos);
    const std::uint64_t key = (static_cast<std::uint64_t>(ipos) << 40) | (static_cast<std::uint64_t>(p) << 20) | la;
    std::uint32_t run = memo.entries.find(key);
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
    if (s->items.size() != before) s->runs.push_back(run << 1);
    memo.entries.insert(key, run);
    if (memo.item_run_mark.size() <= run) memo.item_run_mark.resize(memo.items.count() * 2, 0);
    memo.item_run_mark[run] = mark;
    return run;
  };
  std::vector<std::uint32_t> group;
  // Phase 1 of one item: all productions of the non-terminal at its dot.
  auto phase1_item = [&](std::size_t i, const std::vector<std::uint32_t>& ps, std::uint32_t pos) {
    const std::uint32_t core = s->items[i].identity() >> scope_bits_;
    const std::uint64_t gkey =
        (static_cast<std::uint64_t>(pos_index(pos_[core >> la_bits_].prod, pos)) << 20) | (core & la_mask_);
    if (skip_repeats) {
      const std::uint32_t g = memo.groups.find(gkey);
      if (g != id_map::none) {
        if (memo.group_run_mark[g] == mark) return;
        memo.group_run_mark[g] = mark;
        // one record for the group instead of one per run
        const std::size_t records = s->runs.size();
        const std::uint32_t* runs = memo.group_runs.data(g);
        for (std::uint32_t k = 0; k < memo.group_runs.length(g); ++k) copy_run(runs[k]);
        if (s->runs.size() != records) {
          s->runs.resize(records);
          s->runs.push_back((g << 1) | 1);
        }
        return;
      }
    }
    group.clear();
    for (std::uint32_t p : ps) group.push_back(apply(i, p, pos));
    if (!skip_repeats || memo.groups.find(gkey) != id_map::none) return;
    const std::uint32_t g = memo.group_runs.intern(group);
    memo.groups.insert(gkey, g);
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
    for (; phase1 < s->items.size(); ++phase1) {
      const item it = s->items[phase1];
      const position& at = pos_[it.identity() >> pos_shift_];
      if (!at.at || at.at->terminal) continue;
      const auto& ps = prods_of_lhs_[at.at_index];
      if (!ps.empty()) phase1_item(phase1, ps, at.cursor + 1);
    }
    if (trace_.debug) {
      print("\n");
      print("%s: Closing state %d -- phase 2 (prod->scope == scope)\n", app.name, s->number);
      print_text(state_text(*s) + "\n");
    }
    for (; phase2 < s->items.size(); ++phase2) {
      const item it = s->items[phase2];
      const auto& ps = prods_of_scope_[effective_scope(it)];
      if (ps.empty()) continue;
      const std::uint32_t cursor = pos_[it.identity() >> pos_shift_].cursor;
      for (std::uint32_t p : ps) apply(phase2, p, cursor);
    }
    if (s->items.size() == n) break;
  }
  resolve_conflicts(s, true);
  s->flags_ready = true;
  s->runs.shrink_to_fit();
  s->item_count = static_cast<std::uint32_t>(s->items.size());
  s->kernel.assign(s->items.begin(), s->items.begin() + s->kernel_count);
  state_rank(s, s->lr_rank, s->eos_lr_rank, s->default_reduction);
  s->rank_known = true;
}

// The closure again, from the kernel and the recorded runs: the same items in the same order,
// with every flag at its creation value.
void automaton::replay(state* s) {
  if (indexed_ == s) indexed_ = nullptr;
  s->items.reserve(s->item_count);
  s->items.assign(s->kernel.begin(), s->kernel.end());
  for (item& it : s->items) {
    it.successor = 0;
    it.bits |= item::active_bit | item::clean_bit;
  }
  s->counts.clear();
  index_state(s);
  closure_memo& memo = *memo_;
  const std::uint32_t mark = new_closure_mark();
  quiet_ = true;
  auto copy_run = [&](std::uint32_t run) {
    if (memo.item_run_mark[run] == mark) return;
    memo.item_run_mark[run] = mark;
    const std::uint32_t* d = memo.items.data(run);
    for (std::uint32_t k = 0; k < memo.items.length(run); ++k) copy_item("close", s, d[k] >> 1, (d[k] & 1) != 0);
  };
  for (std::uint32_t record : s->runs) {
    if (record & 1) {
      const std::uint32_t g = record >> 1;
      const std::uint32_t* runs = memo.group_runs.data(g);
      for (std::uint32_t k = 0; k < memo.group_runs.length(g); ++k) copy_run(runs[k]);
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
  resolve_conflicts(s, false);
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
  std::vector<item>().swap(s->items);
  std::vector<item_counts>().swap(s->counts);
  s->resident = false;
  s->flags_ready = false;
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

// ---------------------------------------------------------------------------------------------
// States

std::uint64_t automaton::kernel_hash(const state& s, std::size_t count) const {
  std::uint64_t h = mix64(count + 0x9e3779b97f4a7c15ULL);
  for (std::size_t i = 0; i < count; ++i) h += mix64((s.items[i].identity() >> scope_bits_) + 1);
  return h;
}

namespace {
std::size_t leading_kernel_run(const state& s) {
  std::size_t n = 0;
  while (n < s.items.size() && s.items[n].kernel()) ++n;
  return n;
}
}  // namespace

// The first state, in creation order, whose kernel holds the same items as n's. n must be the
// indexed state and hold only its kernel items.
state* automaton::find_equal_state(const state& n) {
  auto equal = [&](const state* x) {
    if (x->kernel_count != n.kernel_count) return false;
    std::int32_t found = 0;
    auto odd = odd_front_.find(x->serial);
    if (odd != odd_front_.end()) {
      for (std::uint32_t core : odd->second)
        if (core_index_[core].stamp == stamp_) ++found;
    } else {
      for (const item& k : x->kernel)
        if (core_index_[k.identity() >> scope_bits_].stamp == stamp_) ++found;
    }
    return found == n.kernel_count;
  };
  state* best = nullptr;
  auto head = kernel_head_.find(kernel_hash(n, n.items.size()));
  if (head != kernel_head_.end())
    for (std::uint32_t sx = head->second; sx; sx = kernel_next_[sx - 1]) {
      state* x = by_serial_[sx - 1].get();
      if (equal(x)) {
        best = x;
        break;
      }
    }
  for (std::uint32_t sx : odd_kernel_states_) {
    if (best && sx > best->serial) break;
    if (equal(by_serial_[sx].get())) {
      best = by_serial_[sx].get();
      break;
    }
  }
  return best;
}

void automaton::append_state(state* s) {
  states.append(s);
  if (trace_.progress) {
    progress_display().set_total(states.count());
    progress_display().draw();
  }
}

// Registers a closed state for the equal-state search: under the hash of its leading kernel
// run when that run is exactly its kernel, else in the list that every search checks.
void automaton::register_state(state* s) {
  if (kernel_next_.size() <= s->serial) kernel_next_.resize(s->serial + 1, 0);
  const std::size_t run = leading_kernel_run(*s);
  if (run != static_cast<std::size_t>(s->kernel_count)) {
    odd_kernel_states_.push_back(s->serial);
    std::vector<std::uint32_t>& front = odd_front_[s->serial];
    for (std::size_t i = 0; i < run; ++i) front.push_back(s->items[i].identity() >> scope_bits_);
    return;
  }
  auto ins = kernel_head_.emplace(kernel_hash(*s, run), s->serial + 1);
  if (!ins.second) {
    // chains stay in creation order; the tail is kept in the head's slot of kernel_tail_
    std::uint32_t& tail = kernel_tail_[ins.first->second - 1];
    kernel_next_[tail - 1] = s->serial + 1;
    tail = s->serial + 1;
  } else {
    kernel_tail_[s->serial] = s->serial + 1;
  }
}

void automaton::build_states(const trace_options& trace) {
  trace_ = trace;
  index_grammar();
  shift_reduce_conflicts = reduce_reduce_conflicts = total_conflicts = 0;

  state* first = new state;
  first->serial = next_serial_++;
  by_serial_.emplace_back(first);
  index_state(first);
  const std::uint32_t eos = la_index_.at(tokens->eos);
  for (std::uint32_t p : prods_of_lhs_[token_index_.at(goal)])
    add_item("state1.goal", first, p, 1, eos, true, goal_scope_);
  first->number = next_state_number++;
  first->accessing_token = tokens->start;
  append_state(first);
  close(first);
  register_state(first);
  compact(first);

  for (std::size_t i = 0; i < states.count(); ++i) {
    state* s = states.get(static_cast<long long>(i));
    if (trace_.progress) progress_display().update(s->number);
    state_successors(s);
  }
  if (trace_.progress) {
    progress_display().draw();
    print("\n");
  }
  kernel_head_.clear();
  kernel_next_ = std::vector<std::uint32_t>();
  kernel_tail_.clear();
  states_before_merge = static_cast<int>(states.count());
}

std::uint32_t automaton::state_successors(state* s) {
  expand(s, trace_.debug != 0);
  if (trace_.debug) {
    print("finding successors of state %d of %d\n", s->number, static_cast<int>(states.count()));
    print_text(state_text(*s) + "\n");
  }
  const std::size_t n = s->items.size();
  // Chains of non-completed items by cursor token, in list order.
  std::vector<std::uint32_t>& next_same = chain_;
  next_same.assign(n, 0);
  const std::uint32_t mark = next_token_mark();
  for (std::size_t i = n; i-- > 0;) {
    const position& at = pos_[s->items[i].identity() >> pos_shift_];
    if (!at.at) continue;
    const std::uint32_t t = at.at_index;
    next_same[i] = token_stamp_[t] == mark ? token_last_[t] : 0;
    token_stamp_[t] = mark;
    token_last_[t] = static_cast<std::uint32_t>(i + 1);
  }
  std::vector<char> done(n, 0);
  std::uint32_t handled = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const item it = s->items[i];
    const position& at = pos_[it.identity() >> pos_shift_];
    if (done[i] || (at.at && it.successor)) continue;
    ++handled;
    production* p = prod_[at.prod];
    if (!at.at) {
      DEBUG_TRACE(trace_.debug, "state %d on %s _o-> %s\n", s->number, item_lookahead(it)->name.c_str(),
                   production_text(*p).c_str());
      if (static_cast<std::uint32_t>(s->number) > p->last_reduce_state)
        p->last_reduce_state = static_cast<std::uint32_t>(s->number);
      done[i] = 1;
      continue;
    }
    token* t = at.at;
    const std::uint32_t scope = effective_scope(it);
    state* next = new state;
    next->number = next_state_number;
    index_state(next);
    const std::uint32_t la = (it.identity() >> scope_bits_) & la_mask_;
    add_item("successors.natural", next, at.prod, at.cursor + 1, la, true, scope);
    for (std::uint32_t j = static_cast<std::uint32_t>(i + 1); j; j = next_same[j - 1]) {
      const item& other = s->items[j - 1];
      const position& oat = pos_[other.identity() >> pos_shift_];
      add_item("successors.equal", next, oat.prod, oat.cursor + 1, (other.identity() >> scope_bits_) & la_mask_, true, scope);
    }
    state* target = find_equal_state(*next);
    if (target) {
      DEBUG_TRACE(trace_.debug, "state %d on %s ===> %d\n", s->number, t->name.c_str(), target->number);
      if (indexed_ == next) indexed_ = nullptr;
      delete next;
    } else {
      DEBUG_TRACE(trace_.debug, "state %d on %s ---> %d\n", s->number, t->name.c_str(), next->number);
      next->accessing_token = t;
      next->serial = next_serial_++;
      by_serial_.emplace_back(next);
      append_state(next);
      ++next_state_number;
      close(next);
      register_state(next);
      compact(next);
      target = next;
    }
    for (std::uint32_t j = static_cast<std::uint32_t>(i + 1); j; j = next_same[j - 1])
      s->items[j - 1].successor = target->serial + 1;
    s->transitions.push_back((static_cast<std::uint64_t>(at.at_index) << 32) | (target->serial + 1));
    done[i] = 1;
  }
  std::sort(s->transitions.begin(), s->transitions.end());
  s->transitions.shrink_to_fit();
  compact(s);
  return handled;
}
