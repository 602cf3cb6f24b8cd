// The equal-state search of the successor walk: states are registered under a hash of their
// kernel, and a new kernel finds the first equal state in creation order, exactly as a linear
// search over all states would.
#include "automaton/interning.h"

std::uint64_t automaton::kernel_hash(const state& s, std::size_t count) const {
  std::uint64_t h = mix64(count + 0x9e3779b97f4a7c15ULL);
  for (std::size_t i = 0; i < count; ++i) h += mix64(core_of(s.items[i]) + 1);
  return h;
}

namespace {
// The kernel map's key for a hash: the one value the map cannot hold shares a chain with its
// neighbour, which the exact comparison of the search keeps apart.
std::uint64_t head_key(std::uint64_t hash) { return hash == ~0ULL ? hash - 1 : hash; }

std::size_t leading_kernel_run(const state& s) {
  std::size_t n = 0;
  while (n < s.items.size() && s.items[n].kernel()) ++n;
  return n;
}
}  // namespace

// The first state, in creation order, whose kernel holds the same items as the kernel with
// the given hash and size; member(core) tells whether a core is in that kernel, and same(x),
// when true, that x's kernel is that kernel in the same order.
template <class Same, class Member>
state* automaton::first_equal_state(std::uint64_t hash, std::int32_t count, const Same& same, const Member& member) {
  auto equal = [&](const state* x) {
    if (x->kernel_count != count) return false;
    if (same(x)) return true;
    std::int32_t found = 0;
    if (x->odd_kernel) {
      for (std::uint32_t core : odd_front_.at(x->serial))
        if (member(core)) ++found;
    } else {
      for (const item& k : x->kernel)
        if (member(core_of(k))) ++found;
    }
    return found == count;
  };
  state* best = nullptr;
  const std::uint32_t head = kernel_head_->find(head_key(hash));
  if (head != id_map::none)
    for (std::uint32_t sx = head + 1; sx; sx = kernel_next_[sx - 1]) {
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

// n must be the indexed state and hold only its kernel items.
state* automaton::find_equal_state(const state& n) {
  return first_equal_state(
      kernel_hash(n, n.items.size()), n.kernel_count, [](const state*) { return false; },
      [&](std::uint32_t core) { return core_index_[core].stamp == stamp_; });
}

std::uint64_t automaton::kernel_ids_hash(const std::uint32_t* ids, std::uint32_t count) const {
  std::uint64_t h = mix64(count + 0x9e3779b97f4a7c15ULL);
  for (std::uint32_t j = 0; j < count; ++j) h += mix64((ids[j] >> scope_bits_) + 1);
  return h;
}

// The cores are marked in kernel_seen_ only when a candidate needs it: a candidate whose
// kernel lists the same cores in the same order is equal without them, and a hash no state
// has needs no comparison at all. Marking also drops a repeated core (the first one kept, as
// adding the items one by one would), and then the search runs again with the new size and
// hash. A kernel of shifted items never repeats a core (the dot never stands before NULL),
// so that is a safeguard.
state* automaton::find_kernel(std::uint32_t* ids, std::uint32_t& count, std::uint64_t& hash, bool unique) {
  bool marked = false, changed = false;
  auto mark = [&] {
    marked = true;
    const std::uint32_t kmark = next_kernel_mark();
    if (kernel_seen_.size() < cores_.size()) kernel_seen_.resize(cores_.size() * 2, 0);
    std::uint32_t kept = 0;
    for (std::uint32_t j = 0; j < count; ++j) {
      const std::uint32_t core = ids[j] >> scope_bits_;
      if (kernel_seen_[core] == kmark) continue;
      kernel_seen_[core] = kmark;
      ids[kept++] = ids[j];
    }
    if (kept != count) {
      count = kept;
      hash = kernel_ids_hash(ids, count);
      changed = true;
    }
  };
  if (unique) mark();
  for (;;) {
    const std::uint32_t n = count;
    state* found = first_equal_state(
        hash, static_cast<std::int32_t>(n),
        [&](const state* x) {
          if (x->odd_kernel || changed) return false;
          for (std::uint32_t j = 0; j < n; ++j)
            if (core_of(x->kernel[j]) != ids[j] >> scope_bits_) return false;
          return true;
        },
        [&](std::uint32_t core) {
          if (!marked) mark();
          return !changed && kernel_seen_[core] == kernel_mark_;
        });
    if (!changed) return found;
    changed = false;
  }
}

// Registers a closed state for the equal-state search: under the hash of its leading kernel
// run when that run is exactly its kernel, else in the list that every search checks.
void automaton::register_state(state* s) {
  if (kernel_next_.size() <= s->serial) {
    kernel_next_.resize(s->serial + 1, 0);
    kernel_tail_.resize(s->serial + 1, 0);
  }
  const std::size_t run = leading_kernel_run(*s);
  if (run != static_cast<std::size_t>(s->kernel_count)) {
    s->odd_kernel = true;
    odd_kernel_states_.push_back(s->serial);
    std::vector<std::uint32_t>& front = odd_front_[s->serial];
    for (std::size_t i = 0; i < run; ++i) front.push_back(core_of(s->items[i]));
    return;
  }
  const std::uint64_t key = head_key(kernel_hash(*s, run));
  const std::uint32_t head = kernel_head_->find(key);
  if (head != id_map::none) {
    // chains stay in creation order; the tail is kept in the head's slot of kernel_tail_
    std::uint32_t& tail = kernel_tail_[head];
    kernel_next_[tail - 1] = s->serial + 1;
    tail = s->serial + 1;
  } else {
    kernel_head_->insert(key, s->serial);
    kernel_tail_[s->serial] = s->serial + 1;
  }
}
