#include "regex/escapes.h"

#include <gtest/gtest.h>

namespace {

struct escape_case {
  const char* input;
  char escape;
  std::string expected;
};

TEST(decode_escapes, sequences_and_their_edges) {
  const escape_case cases[] = {
      {"a\\tb", '\\', "a\tb"},
      {"a%tb", '%', "a\tb"},
      {"a\\tb", '%', "a\\tb"},  // another escape character leaves backslashes alone
      {"\\n\\r\\t", '\\', "\n\r\t"},
      {"\\q", '\\', "q"},
      {"\\\\", '\\', "\\"},
      {"\\\\n", '\\', "\\n"},  // one pass: the decoded backslash does not start a new escape
      {"ab\\", '\\', "ab"},    // a final lone escape character is dropped
      {"\\", '\\', ""},
      {"\\x41B", '\\', "AB"},
      {"\\x4g", '\\', "\x04g"},
      {"\\x414", '\\', "A4"},   // two digits at most
      {"\\x40", '\\', "\x04" "0"},  // a 0 ends the group and stays text
      {"\\xg", '\\', "xg"},     // an empty group gives the letter
      {"a\\0b", '\\', "ab"},    // no NUL: it would end the input
      {"\\x", '\\', "x"},
      {"", '\\', ""},
  };
  for (const escape_case& c : cases)
    EXPECT_EQ(decode_escapes(c.input, c.escape), c.expected) << "input " << c.input;
}

TEST(decode_escapes, keeps_bytes_above_127) {
  EXPECT_EQ(decode_escapes("\xe9\\t\xff", '\\'), "\xe9\t\xff");
  EXPECT_EQ(decode_escapes("\\xFf", '\\'), "\xff");
}

}  // namespace
