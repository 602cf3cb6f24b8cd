// token_info's display lines: the source line around a token and the carets under it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/token_info.h"

namespace {
// Checks the source line and caret line that token_info builds, character by character, including
// trailing blanks. The helper gives each record its own text and takes inclusive offsets, so end =
// start - 1 makes an empty token. A table drives the line and mark cases; the later tests cover
// the joined message, text shared between copies, and the display of single characters.
token_info at(const std::string& text, int start, int end, int line = 1) {
  token_info info(std::make_shared<std::string>(text));
  info.start = start;
  info.end = end;
  info.line_start = info.line_end = line;
  return info;
}
}  // namespace

TEST(token_info, display_lines) {
  struct row {
    const char* what;
    token_info info;
    std::string line, mark;
  };
  // Ten blanks match the "%8d: " prefix; the nine-digit line number widens it to eleven.
  const std::string prefix(10, ' ');
  const row rows[] = {
      {"plain", at("ab cd", 3, 4), "       1: ab cd", prefix + "   ^^"},
      {"tab is four wide", at("a\tb", 1, 1), "       1: a    b", prefix + " ^^^^ "},
      {"other bytes in hex", at("x\xC8y\x01", 1, 1), "       1: x[C8]y[01]", prefix + " ^^^^     "},
      {"second line only", at("ab\ncd\nef", 3, 4, 2), "       2: cd", prefix + "^^"},
      {"token across lines", at("ab\ncd\nef", 1, 3), "       1: ab cd", prefix + " ^^^ "},
      {"line feed token", at("ab\ncd", 2, 2), "       1: ab ", prefix + "  ^"},
      {"carriage return", at("ab\r\ncd", 0, 1), "       1: ab ", prefix + "^^ "},
      {"empty token at the end", at("ab", 2, 1), "       1: ab", prefix + "  ^"},
      {"empty token inside", at("ab", 1, 0), "       1: ab", prefix + "  ^"},
      {"empty text", at("", 0, -1), "       1: ", prefix + "^"},
      {"wide line number", at("x", 0, 0, 123456789), "123456789: x", std::string(11, ' ') + "^"},
      {"no text", token_info(), "       1: ", prefix + "^"},
  };
  for (const row& r : rows) {
    // Names the row in a failure message, since EXPECT_EQ lets the loop go on.
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.info.token_line(), r.line);
    EXPECT_EQ(r.info.token_mark(), r.mark);
  }
}

TEST(token_info, error_forms_and_shared_text) {
  // Held through a non-const pointer so the test can extend the text while the records see it as
  // const.
  auto text = std::make_shared<std::string>("a+");
  token_info info(text);
  info.start = info.end = 1;
  EXPECT_EQ(info.token_error(), "       1: a+\n           ^");
  EXPECT_EQ(info.token_error("bad"), "bad\n\n       1: a+\n           ^");
  // A copy shares the text: what is read later shows in both.
  const token_info copy = info;
  *text += "b\nc";
  // The line now runs on to the new line feed, so "b" appears but "c" does not.
  EXPECT_EQ(copy.token_line(), "       1: a+b");
  EXPECT_EQ(info.token_line(), "       1: a+b");
}

TEST(token_info, shown_characters) {
  EXPECT_EQ(token_info::shown(-1), " ");
  EXPECT_EQ(token_info::shown('\n'), " ");
  EXPECT_EQ(token_info::shown('\r'), " ");
  EXPECT_EQ(token_info::shown('\t'), "    ");
  EXPECT_EQ(token_info::shown('~'), "~");
  // 127 lies just past the printable range, so it takes the hex form.
  EXPECT_EQ(token_info::shown(127), "[7F]");
  EXPECT_EQ(token_info::shown(0), "[00]");
  EXPECT_EQ(token_info::shown(-5), "[-5]");
  // Above 255 the hex is not limited to two digits: 300 is 0x12C.
  EXPECT_EQ(token_info::shown(300), "[12C]");
}
