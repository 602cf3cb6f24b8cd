// Interning for the state construction: a 64-bit mixer, an open-addressing map from 64-bit
// keys to 32-bit ids, a set of 64-bit keys for the conflict step, a store of runs of 32-bit records kept once per
// distinct content, and the closure memo built from them. Internal to automaton/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "automaton/automaton.h"

inline std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// A map from 64-bit keys to 32-bit values, open addressing; ~0 is no key. Key and value
// share a slot, so that a lookup touches one cache line.
class id_map {
 public:
  static constexpr std::uint32_t none = ~0u;
  std::uint32_t find(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = mix64(key) & mask;; i = (i + 1) & mask) {
      if (slots_[i].key == key) return slots_[i].value;
      if (slots_[i].key == empty_key) return none;
    }
  }
  void insert(std::uint64_t key, std::uint32_t value) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    place(key, value);
    ++used_;
  }
  std::size_t size() const { return used_; }

 private:
  static constexpr std::uint64_t empty_key = ~0ULL;
  struct slot {
    std::uint64_t key = empty_key;
    std::uint32_t value = 0;
  };
  void place(std::uint64_t key, std::uint32_t value) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = mix64(key) & mask;
    while (slots_[i].key != empty_key) i = (i + 1) & mask;
    slots_[i] = slot{key, value};
  }
  void grow() {
    std::vector<slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const slot& s : old)
      if (s.key != empty_key) place(s.key, s.value);
  }
  std::vector<slot> slots_ = std::vector<slot>(1024);
  std::size_t used_ = 0;
};

// A set of 64-bit keys emptied in O(1): open addressing with a generation per slot.
class pair_set {
 public:
  void clear() {
    if (++generation_ == 0) {
      std::fill(stamps_.begin(), stamps_.end(), 0);
      generation_ = 1;
    }
    used_ = 0;
  }
  // True when key was not in the set yet.
  bool insert(std::uint64_t key) {
    if ((used_ + 1) * 2 > keys_.size()) grow();
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = mix(key) & mask;; i = (i + 1) & mask) {
      if (stamps_[i] != generation_) {
        stamps_[i] = generation_;
        keys_[i] = key;
        ++used_;
        return true;
      }
      if (keys_[i] == key) return false;
    }
  }

 private:
  static std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 31;
    x *= 0x9e3779b97f4a7c15ULL;
    return x ^ (x >> 29);
  }
  void grow() {
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < keys_.size(); ++i)
      if (stamps_[i] == generation_) keys.push_back(keys_[i]);
    keys_.assign(std::max<std::size_t>(64, keys_.size() * 2), 0);
    stamps_.assign(keys_.size(), 0);
    generation_ = 1;
    used_ = 0;
    for (std::uint64_t k : keys) insert(k);
  }
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> stamps_;
  std::uint32_t generation_ = 1;
  std::size_t used_ = 0;
};
// Runs of 32-bit records, stored once per distinct content: equal runs share one id. The pool
// is chunked, so growth never copies it. The index is open addressing over run ids, with each
// run's hash kept beside it, so that a lookup and the insertion after it probe once.
class run_store {
 public:
  std::uint32_t intern(const std::vector<std::uint32_t>& run) {
    // one multiply per record, mixed once at the end
    std::uint64_t h = run.size() + 1;
    for (std::uint32_t r : run) h = (h ^ r) * 0x9e3779b97f4a7c15ULL;
    h = mix64(h);
    if ((spans_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    for (; slots_[i] != empty; i = (i + 1) & mask) {
      const std::uint32_t id = slots_[i];
      if (hashes_[id] == h && equal(id, run)) return id;
    }
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < run.size()) {
      chunks_.emplace_back();
      chunks_.back().reserve(std::max<std::size_t>(chunk_size, run.size()));
    }
    const std::uint32_t id = static_cast<std::uint32_t>(spans_.size());
    spans_.push_back(span{static_cast<std::uint32_t>(chunks_.size() - 1),
                          static_cast<std::uint32_t>(chunks_.back().size()), static_cast<std::uint32_t>(run.size())});
    chunks_.back().insert(chunks_.back().end(), run.begin(), run.end());
    records_ += run.size();
    hashes_.push_back(h);
    slots_[i] = id;
    return id;
  }
  const std::uint32_t* data(std::uint32_t id) const { return chunks_[spans_[id].chunk].data() + spans_[id].offset; }
  std::uint32_t length(std::uint32_t id) const { return spans_[id].length; }
  std::size_t count() const { return spans_.size(); }
  std::uint64_t records() const { return records_; }

 private:
  static constexpr std::size_t chunk_size = 1u << 20;
  static constexpr std::uint32_t empty = ~0u;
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
  void grow() {
    slots_.assign(slots_.size() * 2, empty);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t id = 0; id < spans_.size(); ++id) {
      std::size_t i = hashes_[id] & mask;
      while (slots_[i] != empty) i = (i + 1) & mask;
      slots_[i] = id;
    }
  }
  std::vector<std::vector<std::uint32_t>> chunks_;
  std::vector<span> spans_;
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(1024, empty);
  std::uint64_t records_ = 0;
};

// The numbering of item identities and cores (automaton::make_identity).
struct automaton::identity_maps {
  id_map cores;  // position * lookaheads + lookahead -> core
};

// The closure memo. entries maps (closed item's position, added production, lookahead) to the
// run of item records (identity << 1 | kernel flag) that follow produced for it. A group is,
// per (closed item's position, lookahead), the entry runs of all productions of the
// non-terminal at that position, in production order, so that phase 1 of an item costs one
// lookup once every entry exists; the item's core keeps its group id (core_info::group).
struct automaton::closure_memo {
  id_map entries;
  run_store items;
  run_store group_runs;  // runs of entry run ids
  // Per group id: the run of group_flat that holds the records of its entry runs in order.
  std::vector<std::uint32_t> group_records;
  run_store group_flat;
  run_store state_runs;  // per distinct list of a state's copied runs (state::runs)
  std::vector<std::uint32_t> flat_scratch;
  // Per run id: the closure (its mark) that has already copied it; a second copy into the
  // same state adds nothing.
  std::vector<std::uint32_t> item_run_mark, group_run_mark;
  // The explicit stack of automaton::follow, kept between calls.
  struct follow_frame {
    std::uint32_t iprod, la, iscope, pos;
    bool has_la;
    std::uint8_t stage;
    std::uint32_t next_q;
    std::uint32_t t;  // token index at pos (stages 1 and 2)
  };
  std::vector<follow_frame> follow_stack;
  std::uint32_t null_index = ~0u;  // token index of the null token, once asked for
  std::vector<std::uint32_t> first_cursor;  // per production: the cursor of its item after the nulls at 1
};

// Copies memo records into s, which must be the indexed state, skipping the cores it has.
inline void automaton::copy_records(state* s, const std::uint32_t* d, std::uint32_t length) {
  for (std::uint32_t k = 0; k < length; ++k) {
    const std::uint32_t id = d[k] >> 1;
    const std::uint32_t core = id >> scope_bits_;
    if (core_index_[core].stamp == stamp_) continue;
    const bool kernel = (d[k] & 1) != 0;
    core_index_[core] = core_entry{stamp_, static_cast<std::uint32_t>(s->items.size())};
    // made in place: an item built aside and copied in is two 4-byte stores read back as one
    // 8-byte load, which stalls on every item
    s->items.emplace_back().bits = (id << 3) | item::active_bit | item::clean_bit | (kernel ? item::kernel_bit : 0);
    if (kernel) s->stray_kernel = true;
  }
  if (!s->counts.empty()) s->counts.resize(s->items.size());
}
