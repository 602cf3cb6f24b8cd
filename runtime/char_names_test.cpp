/*
 * Compares the identifier forms and a few entries of both name tables with literal texts.
 */
#include <gtest/gtest.h>

#include "runtime/char_names.h"

TEST(char_names, ident_forms) {
  struct row { std::string name, ident; };
  // The rows with codes 200 and 130 cover characters that are negative where char is signed.
  const row rows[] = {
      {"a", "a"}, {"+", "PLUS"}, {"++", "PLUS_PLUS"}, {"+a", "PLUS_a"}, {"a+b", "a_PLUS_b"},
      {"::=", "COLON_COLON_EQ"}, {"expr", "expr"}, {"a_b", "a_b"}, {"=", "EQUALS"},
      {"\n", "LF_LINE_FEED"}, {"", ""}, {"a+", "a_PLUS"}, {"_x", "_x"},
      {std::string(1, char(200)) + "b", "aGR_b"}, {std::string(1, char(130)), "ASCII_130"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ident_of(r.name), r.ident);
  }
  EXPECT_EQ(define_name_of("::="), "TOK_COLON_COLON_EQ");
  EXPECT_EQ(define_name_of("+"), "TOK_PLUS");
}

// Code 53 is checked in both tables because they differ on digits; 255 is the last entry.
TEST(char_names, table_entries) {
  EXPECT_STREQ(short_ascii[94], "HAT");
  EXPECT_STREQ(long_ascii[38], "AMPERSAND");
  EXPECT_STREQ(short_ascii[128], "A128");
  EXPECT_STREQ(long_ascii[255], "ASCII_255");
  EXPECT_STREQ(long_ascii[53], "FIVE");
  EXPECT_STREQ(short_ascii[53], "5");
}
