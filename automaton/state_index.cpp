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
std::size_t leading_kernel_run(const state& s) {
  std::size_t n = 0;
  while (n < s.items.size() && s.items[n].kernel()) ++n;
  return n;
}
}  // namespace

// The first state, in creation order, whose kernel holds the same items as the kernel with
// the given hash and size; member(core) tells whether a core is in that kernel.
template <class Member>
state* automaton::first_equal_state(std::uint64_t hash, std::int32_t count, const Member& member) {
  auto equal = [&](const state* x) {
    if (x->kernel_count != count) return false;
    std::int32_t found = 0;
    auto odd = odd_front_.find(x->serial);
    if (odd != odd_front_.end()) {
      for (std::uint32_t core : odd->second)
        if (member(core)) ++found;
    } else {
      for (const item& k : x->kernel)
        if (member(core_of(k))) ++found;
    }
    return found == count;
  };
  state* best = nullptr;
  auto head = kernel_head_.find(hash);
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

// n must be the indexed state and hold only its kernel items.
state* automaton::find_equal_state(const state& n) {
  return first_equal_state(kernel_hash(n, n.items.size()), n.kernel_count,
                           [&](std::uint32_t core) { return core_index_[core].stamp == stamp_; });
}

state* automaton::find_equal_kernel(std::uint64_t hash, std::int32_t count) {
  return first_equal_state(hash, count, [&](std::uint32_t core) { return kernel_seen_[core] == kernel_mark_; });
}

// Registers a closed state for the equal-state search: under the hash of its leading kernel
// run when that run is exactly its kernel, else in the list that every search checks.
void automaton::register_state(state* s) {
  if (kernel_next_.size() <= s->serial) kernel_next_.resize(s->serial + 1, 0);
  const std::size_t run = leading_kernel_run(*s);
  if (run != static_cast<std::size_t>(s->kernel_count)) {
    odd_kernel_states_.push_back(s->serial);
    std::vector<std::uint32_t>& front = odd_front_[s->serial];
    for (std::size_t i = 0; i < run; ++i) front.push_back(core_of(s->items[i]));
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
