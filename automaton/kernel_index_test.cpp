#include "automaton/kernel_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Kernels that share a hash are met in the order they were indexed, before and after the table
// grows; the store keeps every kernel's identities, indexed or not, long ones included.
TEST(KernelIndex, FirstEqualKernelInCreationOrder) {
  kernel_index index;
  std::vector<std::uint32_t> handles;
  const std::uint32_t kernels = 5000;  // the table grows several times
  for (std::uint32_t serial = 0; serial < kernels; ++serial) {
    const std::vector<std::uint32_t> ids = {serial % 7, serial % 3, serial};
    handles.push_back(index.store(serial, ids.data(), static_cast<std::uint32_t>(ids.size())));
    if (serial % 11 == 5) continue;  // stored only, as a state outside the index would be
    index.index(handles.back(), serial % 4 == 0 ? 42 : serial * 0x9e3779b97f4a7c15ULL);
  }
  // every fourth kernel has hash 42: the first whose first identity is 3 is serial 24
  auto first_id_is = [](std::uint32_t want) {
    return [want](const std::uint32_t* ids, std::uint32_t count) { return count == 3 && ids[0] == want; };
  };
  EXPECT_EQ(index.find(42, first_id_is(3)), 24u);
  EXPECT_EQ(index.find(42, first_id_is(0)), 0u);
  EXPECT_EQ(index.find(42, first_id_is(9)), kernel_index::none);
  EXPECT_EQ(index.find(17 * 0x9e3779b97f4a7c15ULL, first_id_is(3)), 17u);
  EXPECT_EQ(index.find(16 * 0x9e3779b97f4a7c15ULL, first_id_is(2)), kernel_index::none);  // 5 mod 11: not indexed
  for (std::uint32_t serial = 0; serial < kernels; ++serial) {
    ASSERT_EQ(index.count(handles[serial]), 3u);
    EXPECT_EQ(index.ids(handles[serial])[2], serial);
  }
  const std::vector<std::uint32_t> long_kernel(3u << 20, 7);  // longer than a chunk
  const std::uint32_t h = index.store(9999, long_kernel.data(), static_cast<std::uint32_t>(long_kernel.size()));
  const std::uint32_t after = index.store(10000, long_kernel.data(), 2);
  EXPECT_EQ(index.count(h), long_kernel.size());
  EXPECT_EQ(index.ids(h)[long_kernel.size() - 1], 7u);
  EXPECT_EQ(index.count(after), 2u);
  EXPECT_EQ(index.ids(handles[4999])[2], 4999u);
  index.drop_index();
  EXPECT_EQ(index.find(42, first_id_is(3)), kernel_index::none);
  EXPECT_EQ(index.ids(handles[24])[2], 24u);  // the kernels stay
}

}  // namespace
