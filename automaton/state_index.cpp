// The equal-state search of the successor walk: states are registered under a hash of their
// kernel, and a new kernel finds the first equal state in creation order, exactly as a linear
// search over all states would.
#include "automaton/interning.h"
#include "automaton/kernel_index.h"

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
// the given hash and size; member(core) tells whether a core is in that kernel, and
// same(ids), when true, that a registered kernel with these identities is that kernel in the
// same order.
template <class Same, class Member>
std::uint32_t automaton::first_equal_state(std::uint64_t hash, std::int32_t count, const Same& same, const Member& member) {
  const std::uint32_t n = static_cast<std::uint32_t>(count);
  auto members = [&](const std::uint32_t* cores, std::size_t size) {
    std::uint32_t found = 0;
    for (std::size_t j = 0; j < size; ++j)
      if (member(cores[j])) ++found;
    return found == n;
  };
  const std::uint32_t best = kernels_->find(hash, [&](const std::uint32_t* ids, std::uint32_t size) {
    if (size != n) return false;
    if (same(ids)) return true;
    std::uint32_t found = 0;
    for (std::uint32_t j = 0; j < size; ++j)
      if (member(ids[j] >> scope_bits_)) ++found;
    return found == n;
  });
  for (std::uint32_t sx : odd_kernel_states_) {
    if (best != kernel_index::none && sx > best) break;
    const std::vector<std::uint32_t>& front = odd_front_.at(sx);
    if (by_serial_[sx]->kernel_count == count && members(front.data(), front.size())) return sx;
  }
  return best;
}

// n must be the indexed state and hold only its kernel items.
state* automaton::find_equal_state(const state& n) {
  const std::uint32_t serial = first_equal_state(
      kernel_hash(n, n.items.size()), n.kernel_count, [](const std::uint32_t*) { return false; },
      [&](std::uint32_t core) { return core_index_[core].stamp == stamp_; });
  return serial == kernel_index::none ? nullptr : by_serial_[serial].get();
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
std::uint32_t automaton::find_kernel(std::uint32_t* ids, std::uint32_t& count, std::uint64_t& hash, bool unique) {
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
    const std::uint32_t found = first_equal_state(
        hash, static_cast<std::int32_t>(n),
        [&](const std::uint32_t* kernel) {
          if (changed) return false;
          for (std::uint32_t j = 0; j < n; ++j)
            if (kernel[j] >> scope_bits_ != ids[j] >> scope_bits_) return false;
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
  const std::size_t run = leading_kernel_run(*s);
  if (run != static_cast<std::size_t>(s->kernel_count)) {
    s->odd_kernel = true;
    odd_kernel_states_.push_back(s->serial);
    std::vector<std::uint32_t>& front = odd_front_[s->serial];
    for (std::size_t i = 0; i < run; ++i) front.push_back(core_of(s->items[i]));
    return;
  }
  kernels_->index(s->kernel_at, kernel_hash(*s, run));
}

// Kept at the end of the closure: the kernel items are the first kernel_count items then.
void automaton::store_kernel(state* s) {
  std::vector<std::uint32_t>& ids = kernel_ids_scratch_;
  const std::size_t count = static_cast<std::size_t>(s->kernel_count);
  if (ids.size() < count) ids.resize(count);
  for (std::size_t k = 0; k < count; ++k) ids[k] = s->items[k].identity();
  s->kernel_at = kernels_->store(s->serial, ids.data(), static_cast<std::uint32_t>(count));
}

const std::uint32_t* automaton::kernel_ids(const state* s) const {
  return s->kernel_at == kernel_index::none ? nullptr : kernels_->ids(s->kernel_at);
}
