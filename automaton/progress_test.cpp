/*
 * Checks the padded text in front of the bar.
 */
#include "automaton/progress.h"

#include <gtest/gtest.h>

TEST(progress, text_of_a_count) {
  progress p;
  // A new object's total is already 100, so set_total(100) alone would return without a reset.
  p.set_total(1000);
  p.set_total(100);
  p.update(5);
  EXPECT_EQ(p.text(), "  states:   5 / 100   5.00% [");
}
