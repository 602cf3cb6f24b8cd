// The kernels of the canonical states, and the index that the successor walk searches them by.
//
// Store: every closed state's kernel identities, in kernel order, in one chunked pool (a
// chunk is never moved, so the pool grows without copying). A state keeps only the handle.
// Index: one open-addressing table whose slots hold a tag of a kernel's hash and its handle,
// so that a search probes the table and reads the pool, two reads for most kernels, with no
// state record touched until a match is found.
//
// Order: with linear probing and no deletions, kernels of one hash lie along the probe
// sequence in the order they were indexed, and growing indexes them again in that order; so
// find meets equal candidates in creation order, as a search over the states in list order
// would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class kernel_index {
 public:
  static constexpr std::uint32_t none = ~0u;

  // Keeps the kernel of a state; its handle.
  std::uint32_t store(std::uint32_t serial, const std::uint32_t* ids, std::uint32_t count) {
    const std::size_t need = header + static_cast<std::size_t>(count);
    if (chunks_.empty() || chunks_.back().size() + need > chunk_words) {
      if (chunks_.size() >= max_chunks) throw std::bad_alloc();
      chunks_.emplace_back();
      chunks_.back().reserve(need > chunk_words ? need : chunk_words);
    }
    std::vector<std::uint32_t>& chunk = chunks_.back();
    const std::uint32_t handle =
        static_cast<std::uint32_t>((chunks_.size() - 1) << offset_bits | chunk.size());
    chunk.push_back(serial);
    chunk.push_back(count);
    chunk.push_back(0);
    chunk.push_back(0);
    chunk.insert(chunk.end(), ids, ids + count);
    return handle;
  }
  const std::uint32_t* ids(std::uint32_t handle) const { return entry(handle) + header; }
  std::uint32_t count(std::uint32_t handle) const { return entry(handle)[1]; }

  // Makes a stored kernel findable under its hash.
  void index(std::uint32_t handle, std::uint64_t hash) {
    std::uint32_t* k = entry(handle);
    k[2] = static_cast<std::uint32_t>(hash);
    k[3] = static_cast<std::uint32_t>(hash >> 32);
    if ((indexed_.size() + 1) * 2 > slots_.size()) grow();
    place(hash, handle);
    indexed_.push_back(handle);
  }

  // The serial of the first kernel indexed with this hash for which equal(ids, count) holds,
  // or none.
  template <class Equal>
  std::uint32_t find(std::uint64_t hash, const Equal& equal) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t t = tag(hash);
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
      const slot& s = slots_[i];
      if (s.handle == none) return none;
      if (s.tag != t) continue;
      const std::uint32_t* k = entry(s.handle);
      if ((k[2] | (static_cast<std::uint64_t>(k[3]) << 32)) != hash) continue;
      if (equal(k + header, k[1])) return k[0];
    }
  }

  // Asks for the table slot that find(hash) starts at, ahead of the search, so that the
  // searches of one state's successors wait for memory together rather than one by one.
  void prefetch(std::uint64_t hash) const {
    __builtin_prefetch(slots_.data() + (static_cast<std::size_t>(hash) & (slots_.size() - 1)));
  }
  // Once the slot is at hand: asks for the kernel it points at.
  void prefetch_kernel(std::uint64_t hash) const {
    const slot& s = slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)];
    if (s.handle != none) __builtin_prefetch(entry(s.handle));
  }

  // The walk is over: the index goes, the kernels stay.
  void drop_index() {
    std::vector<slot>(initial_slots).swap(slots_);
    std::vector<std::uint32_t>().swap(indexed_);
  }
  void clear() {
    drop_index();
    chunks_.clear();
  }

 private:
  static constexpr std::size_t header = 4;  // serial, count, hash low and high words
  static constexpr unsigned offset_bits = 20;
  static constexpr std::size_t chunk_words = std::size_t(1) << offset_bits;
  static constexpr std::size_t max_chunks = std::size_t(1) << (32 - offset_bits);
  static constexpr std::size_t initial_slots = 1024;
  struct slot {
    std::uint32_t tag = 0;
    std::uint32_t handle = none;
  };
  // A chunk holds whole entries; an entry longer than a chunk has a chunk of its own, at
  // offset 0.
  std::uint32_t* entry(std::uint32_t handle) {
    return chunks_[handle >> offset_bits].data() + (handle & (chunk_words - 1));
  }
  const std::uint32_t* entry(std::uint32_t handle) const {
    return chunks_[handle >> offset_bits].data() + (handle & (chunk_words - 1));
  }
  static std::uint32_t tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  void place(std::uint64_t hash, std::uint32_t handle) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots_[i].handle != none) i = (i + 1) & mask;
    slots_[i] = slot{tag(hash), handle};
  }
  void grow() {
    slots_.assign(slots_.size() * 2, slot{});
    for (std::uint32_t handle : indexed_) {
      const std::uint32_t* k = entry(handle);
      place(k[2] | (static_cast<std::uint64_t>(k[3]) << 32), handle);
    }
  }

  std::vector<std::vector<std::uint32_t>> chunks_;
  std::vector<slot> slots_ = std::vector<slot>(initial_slots);
  std::vector<std::uint32_t> indexed_;  // handles in the order they were indexed
};
