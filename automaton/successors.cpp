// The breadth-first successor walk: the initial state, then for every state in list order one
// new kernel per cursor token, which either finds an equal state or becomes a new one, closed
// on creation.
#include <algorithm>
#include <cstddef>

#include "automaton/interning.h"
#include "automaton/kernel_index.h"
#include "support/app.h"
#include "support/diagnostics.h"
#include "support/text.h"
#include "automaton/progress.h"

void automaton::append_state(state* s) {
  states.append(s);
  if (trace_.progress) {
    progress_.set_total(states.count());
    progress_.draw();
  }
}

// State 1: the goal's productions on EOS, closed, registered and planned.
state* automaton::open_first_state() {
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
  if (!trace_.debug) plan_successors(first);
  compact(first);
  return first;
}

void automaton::build_states(const trace_options& trace) {
  trace_ = trace;
  index_grammar();
  shift_reduce_conflicts = reduce_reduce_conflicts = total_conflicts = 0;

  open_first_state();

  for (std::size_t i = 0; i < states.count(); ++i) {
    state* s = states.get(static_cast<long long>(i));
    if (trace_.progress) progress_.update(s->number);
    if (trace_.debug)
      state_successors(s);
    else
      take_successors(s);
  }
  plans_ = std::vector<std::vector<std::uint32_t>>();
  if (trace_.progress) {
    progress_.draw();
    print("\n");
  }
  kernels_->drop_index();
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
    const position& at = pos_[pos_index_of(s->items[i])];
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
    const position& at = pos_[pos_index_of(it)];
    if (done[i] || (at.at && it.successor)) continue;
    ++handled;
    production* p = prod_[at.prod];
    if (!at.at) {
      DEBUG_PRINTF_IF(trace_.debug != 0, "state %d on %s _o-> %s\n", s->number, item_lookahead(it)->name.c_str(),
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
    insert_item("successors.natural", false, next, shifted_identity(it, scope), true);
    for (std::uint32_t j = static_cast<std::uint32_t>(i + 1); j; j = next_same[j - 1])
      insert_item("successors.equal", false, next, shifted_identity(s->items[j - 1], scope), true);
    state* target = find_equal_state(*next);
    if (target) {
      DEBUG_PRINTF_IF(trace_.debug != 0, "state %d on %s ===> %d\n", s->number, t->name.c_str(), target->number);
      if (indexed_ == next) indexed_ = nullptr;
      delete next;
    } else {
      DEBUG_PRINTF_IF(trace_.debug != 0, "state %d on %s ---> %d\n", s->number, t->name.c_str(), next->number);
      open_state(next, t);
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

// A new state of the given number from a plan's kernel (one identity per core, so every one
// is a new kernel item), opened.
state* automaton::open_planned(const std::uint32_t* ids, std::uint32_t count, std::uint32_t token, std::int32_t number) {
  state* next = new state;
  next->number = number;
  index_state(next);
  take_spare_items(next);
  for (std::uint32_t j = 0; j < count; ++j) {
    core_index_[ids[j] >> scope_bits_] = core_entry{stamp_, j};
    next->items.emplace_back().bits = (ids[j] << 3) | item::active_bit | item::clean_bit | item::kernel_bit;
  }
  next->kernel_count = static_cast<std::int32_t>(count);
  open_state(next, token_of_index(token));
  return next;
}

void automaton::open_state(state* next, token* accessing) {
  next->accessing_token = accessing;
  next->serial = next_serial_++;
  by_serial_.emplace_back(next);
  append_state(next);
  ++next_state_number;
  close(next);
  register_state(next);
  if (!trace_.debug) plan_successors(next);
  compact(next);
}

std::uint32_t automaton::next_kernel_mark() {
  if (++kernel_mark_ == 0) {
    std::fill(kernel_seen_.begin(), kernel_seen_.end(), 0);
    kernel_mark_ = 1;
  }
  return kernel_mark_;
}

// What the walk would find for s, found while s still holds its closed items: the kernel of
// each successor is the shifted items of one cursor token, one per core, the first one of a
// core kept, all with the scope of the token's first item. A kernel that a state already has
// resolves now into a transition, since the first equal state in creation order stays the
// first; the others are searched again (and made new) when the walk reaches s.
void automaton::plan_successors(state* s) {
  if (plan_filtered_ && plan_wanted_count_ == 0) {
    s->transitions.clear();
    return;
  }
  const std::size_t n = s->items.size();
  std::vector<std::uint32_t>& next_same = chain_;
  if (next_same.size() < n) next_same.resize(n);
  const std::uint32_t mark = next_token_mark();
  // one pass from the end: the chains, the completed items, and the tokens met; the first
  // item of each token (the head of its chain) is known once the pass is done
  std::vector<std::uint32_t>& heads = heads_scratch_;
  heads.clear();
  for (std::size_t i = n; i-- > 0;) {
    const item it = s->items[i];
    const std::uint32_t t = core_token(it);
    if (t & completed_flag) {
      production* p = prod_[pos_[pos_index_of(it)].prod];
      if (static_cast<std::uint32_t>(s->number) > p->last_reduce_state)
        p->last_reduce_state = static_cast<std::uint32_t>(s->number);
      continue;
    }
    if (token_stamp_[t] == mark) {
      next_same[i] = token_last_[t];
    } else {
      token_stamp_[t] = mark;
      next_same[i] = 0;
      heads.push_back(t);
    }
    token_last_[t] = static_cast<std::uint32_t>(i + 1);
  }
  for (std::uint32_t& h : heads) h = token_last_[h] - 1;
  std::sort(heads.begin(), heads.end());
  s->transitions.clear();
  s->transitions.reserve(heads.size());
  // plan[0, used): four words per open kernel and one per item of it, so at most four per head
  // and one per item; written in place
  std::vector<std::uint32_t>& plan = plan_scratch_;
  plan.resize(4 * heads.size() + n);
  // first every kernel with its hash, each slot of the index asked for as its hash is known;
  // then the searches, in token order, keeping the open kernels in place
  std::size_t written = 0;
  for (const std::uint32_t i : heads) {
    const item it = s->items[i];
    const std::uint32_t t = core_token(it);
    if (plan_filtered_ && plan_wanted_[t] != plan_wanted_mark_) continue;
    const std::uint32_t scope = effective_scope(it);
    std::uint32_t* ids = plan.data() + written + 4;
    std::uint64_t h = 0;
    std::uint32_t count = 0;
    for (std::uint32_t j = i + 1; j; j = next_same[j - 1]) {
      const std::uint32_t id = shifted_identity(s->items[j - 1], scope);
      ids[count++] = id;
      h += mix64((id >> scope_bits_) + 1);
    }
    h += mix64(count + 0x9e3779b97f4a7c15ULL);
    kernels_->prefetch(h);
    plan[written] = t;
    plan[written + 1] = count;
    plan[written + 2] = static_cast<std::uint32_t>(h);
    plan[written + 3] = static_cast<std::uint32_t>(h >> 32);
    written += 4 + count;
  }
  for (std::size_t k = 0; k < written; k += 4 + plan[k + 1])
    kernels_->prefetch_kernel(plan[k + 2] | (static_cast<std::uint64_t>(plan[k + 3]) << 32));
  std::size_t used = 0;
  for (std::size_t k = 0; k < written;) {
    const std::uint32_t t = plan[k];
    std::uint32_t count = plan[k + 1];
    std::uint64_t h = plan[k + 2] | (static_cast<std::uint64_t>(plan[k + 3]) << 32);
    const std::size_t next = k + 4 + count;
    const std::uint32_t target = find_kernel(plan.data() + k + 4, count, h, false);
    if (target != kernel_index::none) {
      s->transitions.push_back((static_cast<std::uint64_t>(t) << 32) | (target + 1));
    } else {
      if (used != k) std::copy(plan.begin() + static_cast<std::ptrdiff_t>(k + 4),
                               plan.begin() + static_cast<std::ptrdiff_t>(k + 4 + count),
                               plan.begin() + static_cast<std::ptrdiff_t>(used + 4));
      plan[used] = t;
      plan[used + 1] = count;
      plan[used + 2] = static_cast<std::uint32_t>(h);
      plan[used + 3] = static_cast<std::uint32_t>(h >> 32);
      used += 4 + count;
    }
    k = next;
  }
  plan.resize(used);
  if (plan.empty()) {
    std::sort(s->transitions.begin(), s->transitions.end());
    return;
  }
  if (plans_.size() <= s->serial) plans_.resize(s->serial + 1);
  plans_[s->serial].assign(plan.begin(), plan.end());
}

// The successor step of the walk: the kernels that the plan of s left open (s stays compact).
void automaton::take_successors(state* s) {
  take_plan(s, [&](std::uint32_t t, std::uint32_t* ids, std::uint32_t count, std::uint64_t h) {
    std::uint32_t target = find_kernel(ids, count, h, true);
    if (target == kernel_index::none) target = open_planned(ids, count, t, next_state_number)->serial;
    s->transitions.push_back((static_cast<std::uint64_t>(t) << 32) | (target + 1));
  });
  std::sort(s->transitions.begin(), s->transitions.end());
}
