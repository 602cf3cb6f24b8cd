#include "automaton/pair_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint64_t> read(const pair_list& list) {
  std::vector<std::uint64_t> out;
  for (const std::uint64_t pair : list) out.push_back(pair);
  return out;
}

std::uint64_t pair(std::uint32_t high, std::uint32_t low) { return static_cast<std::uint64_t>(high) << 32 | low; }

// Each list reads back as it was written, whether it stays narrow or a pair widens it (before
// or after narrow pairs); the no-shift mark survives both forms, a low part of 0xffff is not
// taken for it.
TEST(PairList, ReadsBackWhatWasWritten) {
  const std::vector<std::vector<std::uint64_t>> cases = {
      {},
      {pair(0, 0), pair(3, 7), pair(0xffff, 0xfffe), pair(12, ~0u)},
      {pair(1, 2), pair(0x10000, 5), pair(3, ~0u)},
      {pair(1, 0xffff), pair(2, 3)},
      {pair(4, 0x12345678), pair(0xffffffffu, ~0u), pair(0, 0)},
  };
  for (const std::vector<std::uint64_t>& pairs : cases) {
    pair_list list;
    list.reserve(pairs.size());
    for (const std::uint64_t p : pairs) list.push_back(p);
    EXPECT_EQ(read(list), pairs);
    EXPECT_EQ(list.size(), pairs.size());
    EXPECT_EQ(list.empty(), pairs.empty());
    list.clear();
    list.push_back(pair(5, 6));  // narrow again after clear
    EXPECT_EQ(read(list), std::vector<std::uint64_t>{pair(5, 6)});
  }
}

}  // namespace
