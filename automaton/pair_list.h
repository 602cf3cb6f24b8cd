// A list of (high, low) pairs of 32-bit numbers, read as 64-bit values high << 32 | low, kept
// in one word a pair while every high part fits 16 bits and every low part fits 16 bits or
// is ~0 (the "no shift" mark of the live actions), and in two words a pair from the first
// pair that does not. A canonical state's live actions are a few dozen such pairs, and a
// million states hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class pair_list {
 public:
  class iterator {
   public:
    iterator(const std::uint32_t* at, bool wide) : at_(at), wide_(wide) {}
    std::uint64_t operator*() const {
      if (wide_) return static_cast<std::uint64_t>(at_[0]) << 32 | at_[1];
      const std::uint32_t low = at_[0] & 0xffffu;
      return static_cast<std::uint64_t>(at_[0] >> 16) << 32 | (low == 0xffffu ? ~0u : low);
    }
    iterator& operator++() {
      at_ += wide_ ? 2 : 1;
      return *this;
    }
    bool operator!=(const iterator& o) const { return at_ != o.at_; }
    bool operator==(const iterator& o) const { return at_ == o.at_; }

   private:
    const std::uint32_t* at_;
    bool wide_;
  };

  void push_back(std::uint64_t pair) {
    const std::uint32_t high = static_cast<std::uint32_t>(pair >> 32), low = static_cast<std::uint32_t>(pair);
    if (!wide_ && high <= 0xffffu && (low < 0xffffu || low == ~0u)) {
      words_.push_back(high << 16 | (low & 0xffffu));
      return;
    }
    if (!wide_) widen();
    words_.push_back(high);
    words_.push_back(low);
  }
  std::size_t size() const { return wide_ ? words_.size() / 2 : words_.size(); }
  bool empty() const { return words_.empty(); }
  void clear() {
    words_.clear();
    wide_ = false;
  }
  void reserve(std::size_t n) { words_.reserve(n); }
  void shrink_to_fit() { words_.shrink_to_fit(); }
  iterator begin() const { return iterator(words_.data(), wide_); }
  iterator end() const { return iterator(words_.data() + words_.size(), wide_); }

 private:
  void widen() {
    std::vector<std::uint32_t> wide;
    wide.reserve(2 * words_.size() + 2);
    for (const std::uint64_t pair : *this) {
      wide.push_back(static_cast<std::uint32_t>(pair >> 32));
      wide.push_back(static_cast<std::uint32_t>(pair));
    }
    words_.swap(wide);
    wide_ = true;
  }
  std::vector<std::uint32_t> words_;
  bool wide_ = false;
};
