/*
 * Checks the writer against snprintf for numbers and against a plainly concatenated string for the
 * other calls, reading the stream once the writer has flushed or gone.
 */
#include "output/block_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

std::string printf_number(int value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

// number() must give exactly what "%*d" gives: the tables' columns depend on it.
TEST(block_writer, numbers_as_printf_gives_them) {
  // INT_MIN takes 11 characters, so a width of 12 pads it by one blank and a width of 9 leaves it
  // as it is.
  const int values[] = {0, 7, 9, 10, 99, 100, 999, 1000, 9999, 10000, 12345, 99999, 100000, 1234567, -1, -9, -10, -12345, INT_MAX, INT_MIN};
  for (const int width : {0, 1, 4, 5, 6, 8, 9, 12, 16, 17, 20}) {
    for (const int value : values) {
      std::ostringstream out;
      std::size_t written = 0;
      {
        // The inner scope destroys the writer, whose destructor flushes, before out is read.
        block_writer w(out);
        written = w.number(value, static_cast<std::size_t>(width));
      }
      const std::string expected = printf_number(value, width);
      EXPECT_EQ(out.str(), expected) << value << " in " << width;
      EXPECT_EQ(written, expected.size()) << value << " in " << width;
    }
  }
}

// Texts, fills, slots and left-aligned texts in order, across block boundaries and with a text
// longer than a block.
TEST(block_writer, long_runs_keep_their_order) {
  std::ostringstream out;
  std::string expected;
  // Exceeds the 65536-byte block, so make_room has to flush and allocate a larger one.
  const std::string huge(200000, 'h');
  const char slot[33] = "abcdefghijklmnopqrstuvwxyz012345";
  {
    block_writer w(out);
    for (int i = 0; i < 30000; ++i) {
      w.text("ab", 2);
      w.put(',');
      w.fill(' ', 3);
      // Copies 16 bytes but counts 5: the next write starts over the remaining 11, and just abcde
      // stays.
      w.slot<16>(slot, 5);
      w.slot<32>(slot, 20);
      w.left("NAME", 6);
      w.left("LONGER_NAME", 4);
      expected += "ab,   abcde" + std::string(slot, 20) + "NAME  LONGER_NAME";
      if (i == 1000) {
        w.text(huge);
        expected += huge;
      }
    }
    w.flush();
    EXPECT_EQ(out.str(), expected);
    w.text("tail");
    expected += "tail";
  }
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
