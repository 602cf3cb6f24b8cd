// The joos text encoding and the stream's fixed header and markers.
#include "output/joos_writer.h"

#include <gtest/gtest.h>

namespace {

// Texts go to Java one char per byte: bytes 1-127 as they are, NUL and bytes above 127 as the
// two-byte form of modified UTF-8, so that ObjectInputStream accepts every text.
TEST(joos_text, latin1_as_modified_utf8_and_back) {
  struct row { std::string text, encoded; };
  const row rows[] = {
      {"", ""},
      {"ab/[0-9]+/", "ab/[0-9]+/"},
      {"\xE9", "\xC3\xA9"},
      {std::string("a\0b", 3), std::string("a\xC0\x80" "b", 4)},
      {"\x80\xFF\x7F", "\xC2\x80\xC3\xBF\x7F"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(joos_encode_text(r.text), r.encoded);
    EXPECT_EQ(joos_decode_text(r.encoded), r.text);
  }
  // Bytes that are no two-byte form of a byte value stay as they are.
  EXPECT_EQ(joos_decode_text("\xC3"), "\xC3");
  EXPECT_EQ(joos_decode_text("\xE2\x82\xAC"), "\xE2\x82\xAC");
}

TEST(joos_stream, header_markers_and_integers) {
  joos_stream s;
  s.integer(-2);
  const std::string bytes = s.finish();
  EXPECT_EQ(bytes.substr(0, 8), std::string("\xAC\xED\x00\x05\x73\x72\x00\x11", 8));
  EXPECT_EQ(bytes.substr(8, 17), "java.lang.Integer");
  EXPECT_EQ(bytes.substr(77, 4), "{{{{");
  EXPECT_EQ(bytes.substr(81), std::string("\x73\x71\x00\x7E\x00\x00\xFF\xFF\xFF\xFE\x73\x71\x00\x7E\x00\x00}}}}", 20));
}

}  // namespace
