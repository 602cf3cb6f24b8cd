// The class maps: membership by the rules of each class, and one member byte per code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/char_classes.h"

namespace {

// Reduces part of a map to 'x' for members and '.' for the rest, so that two maps are compared by
// membership and not by member byte. Both ends are included.
std::string member_codes(const char* map, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += map[c] == '.' ? '.' : 'x';
  return s;
}

TEST(regex_classes, members_by_code) {
  struct row {
    const char* name;
    // Codes that must be members and codes that must not. They lie mostly at the edges of a class,
    // where a wrong bound would show.
    std::vector<int> in, out;
  };
  const row rows[] = {
      {"none", {}, {0, 32, 'a', 255}},
      {"blank", {9, 32}, {10, 13, 0}},
      {"eol", {0, 10, 13}, {9, 32}},
      {"cntrl", {0, 31, 127}, {32, 128}},
      {"strok", {32, '!', '#', '~'}, {'"', '\\', 31, 127}},
      {"dot", {1, 9, 11, 12, 14, 127, 128, 255}, {0, 10, 13}},
      {"notnull", {1, 255}, {0}},
      {"any", {0, 128, 255}, {}},
      {"regord", {1, '!', 'a', '~', '{', '}', '_'}, {0, '$', '(', ')', '*', '+', '-', '.', ':', '?', '[', '\\', ']', '^', '|', 127}},
      {"regres", {0, '$', '(', ')', '*', '+', '-', '.', ':', '?', '[', '\\', ']', '^', '|'}, {1, 'a', '{', 128}},
      {"lobit", {0, 127}, {128, 255}},
      {"hibit", {128, 255}, {0, 127}},
      {"word", {'_', '0', 'Z', 'z'}, {'-', 128}},
      {"punct", {'!', '/', ':', '@', '[', '`', '{', '~', '_'}, {'0', 'a', ' ', 127}},
  };
  for (const row& r : rows) {
    // Adds the class name to a failure message, as the code alone would not tell which row failed.
    SCOPED_TRACE(r.name);
    const regex_class* c = find_regex_class(r.name);
    ASSERT_NE(c, nullptr);
    for (const int code : r.in) EXPECT_NE(c->map[code], '.') << code;
    for (const int code : r.out) EXPECT_EQ(c->map[code], '.') << code;
  }
  // A longer name that starts with a known one must not be found, and neither must a known name in
  // capitals.
  EXPECT_EQ(find_regex_class("notnullx"), nullptr);
  EXPECT_EQ(find_regex_class("DIGIT"), nullptr);
  // Codes 46 to 103 run from '.' to 'g', so the stretch includes non-members on both sides of the
  // digits and letters.
  EXPECT_EQ(member_codes(regex_class_xdigit, 46, 103), member_codes(find_regex_class("xdigit")->map, 46, 103));
}

TEST(regex_classes, member_bytes_are_readable_and_never_a_dot) {
  for (int c = 0; c < 256; ++c) {
    const char b = regex_member_byte(static_cast<unsigned char>(c));
    EXPECT_NE(b, '.') << c;
    // The bounds 33 and 126 keep member bytes to visible ASCII, so a printed map has neither
    // blanks nor control characters.
    EXPECT_GE(b, 33) << c;
    EXPECT_LE(b, 126) << c;
    // Each code is a member of any, so its map must equal the member bytes themselves.
    EXPECT_EQ(regex_class_any[c], b) << c;
  }
  EXPECT_EQ(regex_member_byte(' '), 'S');
  EXPECT_EQ(regex_member_byte('.'), 'D');
  EXPECT_EQ(regex_member_byte('q'), 'q');
  EXPECT_EQ(regex_member_byte(7), 'C');
  EXPECT_EQ(regex_member_byte(200), 'H');
  EXPECT_EQ(std::string(regex_classes[0].name), "none");
  // The first and last names pin down both ends of the class order.
  EXPECT_EQ(std::string(regex_classes[regex_class_count - 1].name), "hibit");
}

}  // namespace
