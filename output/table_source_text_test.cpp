// Generated files as the tokeniser sees them: a character literal such as '"' in semantic
// code or template text must not open a string over the tables, and CR LF line ends load.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "output/table_source_reader.h"

// Covers quotes that close, hold an escape, or stay open until the line ends, the last both after
// a blank and directly after a digit.
TEST(table_source_text, character_literal_is_one_token) {
  parser_tables t;
  table_source_reader r(t);
  r.start("c = '\"'; d = '\\''; e 'open\nf 1'000\n\"s\"");
  std::vector<std::pair<int, std::string>> got;
  // The loop ends before source_end is stored, so the expected list needs no end marker.
  for (int code = r.read_source_token(); code != source_end; code = r.read_source_token())
    got.emplace_back(code, r.token_text());
  const std::vector<std::pair<int, std::string>> want = {
      {source_ident, "c"},    {'=', "="},           {source_other, "'\"'"}, {source_other, ";"},
      {source_ident, "d"},    {'=', "="},           {source_other, "'\\''"}, {source_other, ";"},
      {source_ident, "e"},    {source_other, "'open"}, {'\n', "\n"},       {source_ident, "f"},
      {source_number, "1"},   {source_other, "'000"}, {'\n', "\n"},        {source_string, "s"},
  };
  EXPECT_EQ(got, want);
  EXPECT_EQ(r.line(), 3);
}

TEST(table_source_text, tables_after_a_quote_character_load) {
  parser_tables t;
  table_source_reader r(t);
  // The standard defines come first because a load without them is refused. The quote character
  // stands before the productions, where a wrongly opened string would cover them.
  r.load_cpp_text(
      "#define STANDARD_TOKEN_ERROR 1\n#define STANDARD_TOKEN_GOAL 6\n"
      "#define STANDARD_TOKEN_EOS 2\n#define STANDARD_TOKEN_ANY 3\n"
      "case 1 : { char quote = '\"'; }\n"
      "int max_productions = 2;\nchar *productions[] = {\n    \"\",\n    \"s ::= a\",\n};\n");
  // Stops the test before the index below when the array was lost.
  ASSERT_EQ(t.max_productions, 2);
  ASSERT_NE(t.productions, nullptr);
  EXPECT_STREQ(t.productions[1], "s ::= a");
}

TEST(table_source_text, carriage_returns_are_blanks) {
  parser_tables t;
  table_source_reader r(t);
  // Each CR stands directly before a newline and must vanish like a blank, neither joining the
  // token in front of it nor becoming one.
  r.start("int x[] = {\r\n  1,\r\n};\r\n");
  std::vector<std::pair<int, std::string>> got;
  for (int code = r.read_source_token(); code != source_end; code = r.read_source_token())
    got.emplace_back(code, r.token_text());
  const std::vector<std::pair<int, std::string>> want = {
      {source_ident, "int"}, {source_ident, "x"}, {source_other, "[]"}, {'=', "="}, {'{', "{"},
      {'\n', "\n"},          {source_number, "1"}, {',', ","},          {'\n', "\n"}, {'}', "}"},
      {source_other, ";"},   {'\n', "\n"},
  };
  EXPECT_EQ(got, want);
}
