// The expression parser on its own: which expressions it accepts, its messages, and the
// reductions it hands to the semantic action, recorded by a stand-in action.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "regex/regex_grammar.h"
#include "regex/regex_parser.h"

namespace {

struct reduction_call {
  int production;
  std::vector<std::string> texts;  // the production's terminals
  std::string lookahead;
};

std::vector<reduction_call> calls;
int fail_at = 0;  // a production whose action fails with code 7

int record(int reduction, int argc, const std::string* argv, const int* argt, std::string& error, int) {
  reduction_call call{reduction, {}, argv[argc]};
  for (int i = 0; i < argc; ++i) {
    call.texts.push_back(argv[i]);
    EXPECT_EQ(argt[i], argv[i].empty() ? regex_token_eos : static_cast<unsigned char>(argv[i][0]));
  }
  calls.push_back(call);
  if (reduction == fail_at) {
    error = "stopped";
    return 7;
  }
  return 0;
}

struct parse_result {
  int code;
  std::string error;
  std::vector<int> reductions;
};

parse_result parse(const std::string& text) {
  calls.clear();
  regex_parser parser(text, record, 0);
  parse_result r{parser.parse(), parser.error(), {}};
  for (const reduction_call& c : calls) r.reductions.push_back(c.production);
  return r;
}

int id(char c) {
  return regex_first_identifier_character + static_cast<int>(std::string(regex_identifier_characters).find(c));
}

TEST(regex_parser, reductions_come_in_lr_order) {
  struct row {
    std::string text;
    std::vector<int> reductions;
  };
  const int a = id('a'), b = id('b');
  const row rows[] = {
      {"a", {a, 36, 33, 11, 7, 5, 3, 2, 1}},
      {"ab", {a, 36, 33, 11, 7, 5, b, 36, 33, 11, 7, 6, 3, 2, 1}},
      {"a|b*", {a, 36, 33, 11, 7, 5, 3, b, 36, 33, 11, 8, 5, 4, 2, 1}},
      {"(a)?", {a, 36, 33, 11, 7, 5, 3, 2, 16, 10, 5, 3, 2, 1}},
      {"[^a-b]", {a, 36, 33, b, 36, 33, 26, 23, 21, 20, 18, 15, 7, 5, 3, 2, 1}},
      {"[[:cr:]!]", {id('c'), 29, id('r'), 30, 28, 27, 24, 21, 104, 37, 33, 25, 22, 19, 17, 15, 7, 5, 3, 2, 1}},
      {"\\x4f", {143, 160, 35, 32, 11, 7, 5, 3, 2, 1}},
      {"\\t\\.\\ ", {136, 39, 34, 31, 11, 7, 5, 127, 38, 34, 31, 11, 7, 6, 121, 40, 34, 31, 11, 7, 6, 3, 2, 1}},
      {"^$.", {12, 7, 5, 13, 7, 6, 14, 7, 6, 3, 2, 1}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const parse_result result = parse(r.text);
    EXPECT_EQ(result.code, 0) << result.error;
    EXPECT_EQ(result.reductions, r.reductions);
  }
}

TEST(regex_parser, actions_see_their_terminals_and_the_lookahead) {
  ASSERT_EQ(parse("[[:cr:]]+").code, 0);
  bool seen_class = false, seen_plus = false;
  for (const reduction_call& c : calls) {
    if (c.production == 27) {
      seen_class = true;
      EXPECT_EQ(c.texts, (std::vector<std::string>{"[", ":", ":", "]"}));
      EXPECT_EQ(c.lookahead, "]");
    }
    if (c.production == 9) {
      seen_plus = true;
      EXPECT_EQ(c.texts, std::vector<std::string>{"+"});
      EXPECT_EQ(c.lookahead, "");  // EOS
    }
    if (c.production >= 41) {
      EXPECT_EQ(c.texts.size(), 1u);
    }
  }
  EXPECT_TRUE(seen_class);
  EXPECT_TRUE(seen_plus);
}

TEST(regex_parser, accepts_the_grammar_and_nothing_else) {
  const char* const accepted[] = {"a",      "a|b|c", "(a|b)*c+d?", "[a-z0-9_]", "[^[:space:]]", "\\x41",
                                  "\\xff",  "\\n",   "\\-\\:",     "{}<>",      "a b",          "[[:alpha:][:digit:]x]",
                                  "^a$",    "[z-a]", "((a))",      "\\\\",      "\\ ",          "\"'`",
                                  "[[:abcdefghij:]]"};
  for (const char* text : accepted) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse(text).code, 0) << parse(text).error;
  }
  struct rejected_row {
    std::string text;
    std::string token;  // the name in "Unexpected input"
  };
  const rejected_row rejected[] = {
      {"", "EOS"},       {"a-b", "-"},    {"\\d", "d"},     {"\\x4", "EOS"},   {"\\x4g", "g"},
      {"a**", "*"},      {"[]", "]"},     {"[a", "EOS"},    {"()", ")"},       {"a)", ")"},
      {"[^]", "]"},      {"[[:digit]]", "]"}, {"[a^]", "^"}, {"a|", "EOS"},    {"|a", "|"},
      {"[a-]", "]"},     {"a:", ":"},     {"[[:a-b:]]", "-"}, {"a\x7f", ""},   {"a\xc8", ""},
  };
  for (const rejected_row& r : rejected) {
    SCOPED_TRACE(r.text);
    const parse_result result = parse(r.text);
    EXPECT_EQ(result.code, -2);
    EXPECT_EQ(result.error.substr(0, result.error.find('\n')), "Error: Unexpected input \"" + r.token + "\"");
  }
}

TEST(regex_parser, error_texts_mark_the_offending_token) {
  struct row {
    std::string text, error;
  };
  const row rows[] = {
      {"a-b", "Error: Unexpected input \"-\"\n\nLine 1. a-b\\0\n         ^   \n\n"},
      {"a\tb", "Error: Unexpected input \"\"\n\nLine 1. a\\tb\\0\n         ^^   \n\n"},
      {"(ab", "Error: Unexpected input \"EOS\"\n\nLine 1. (ab\\0\n           ^^\n\n"},
      {"a\n", "Error: Unexpected input \"\"\n\nLine 1. a\\n\n         ^^\n\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const parse_result result = parse(r.text);
    EXPECT_EQ(result.code, -2);
    EXPECT_EQ(result.error, r.error);
  }
}

// Where the LR state could still shift, an invalid lookahead stops the parse before the
// reduction; a state that reduces on any token reduces first.
TEST(regex_parser, reductions_before_an_error_are_those_of_the_lr_parser) {
  struct row {
    std::string text;
    std::vector<int> reductions;
  };
  const int a = id('a'), b = id('b');
  const row rows[] = {
      {"[a", {a, 36, 33}},
      {"a|b)", {a, 36, 33, 11, 7, 5, 3, b, 36, 33, 11}},
      {"a)", {a, 36, 33, 11}},
      {"a*)", {a, 36, 33, 11, 8, 5}},
      {"[[:ab]", {a, 29, b, 30}},
      {"[a-b", {a, 36, 33, b, 36, 33, 26, 23, 21}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const parse_result result = parse(r.text);
    EXPECT_EQ(result.code, -2);
    EXPECT_EQ(result.reductions, r.reductions);
  }
}

TEST(regex_parser, a_nul_ends_the_expression) {
  const parse_result result = parse(std::string("a\0(", 3));
  EXPECT_EQ(result.code, 0) << result.error;
}

TEST(regex_parser, a_failing_action_stops_the_parse_with_its_code) {
  fail_at = 27;
  const parse_result result = parse("[[:x:]]a");
  fail_at = 0;
  EXPECT_EQ(result.code, 7);
  EXPECT_EQ(result.error, "stopped");
  EXPECT_EQ(result.reductions.back(), 27);
}

TEST(regex_parser, deep_nesting_is_refused_with_a_message) {
  const int limit = regex_parser::max_nesting;
  const std::string ok = std::string(static_cast<std::size_t>(limit), '(') + "a" + std::string(static_cast<std::size_t>(limit), ')');
  EXPECT_EQ(parse(ok).code, 0);
  const std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
  const parse_result result = parse(deep);
  EXPECT_EQ(result.code, -3);
  EXPECT_EQ(result.error.substr(0, result.error.find('\n')),
            "Error: Expression nested too deeply, more than 1000 open parentheses");
}

TEST(regex_parser, long_flat_expressions_parse) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += i % 2 ? "a|" : "b";
  text += "c";
  EXPECT_EQ(parse(text).code, 0);
}

// regex.bnf is the grammar the table-driven parser will be generated from: its productions
// must be these, in this order.
TEST(regex_parser, grammar_file_matches_the_production_table) {
  const std::string here = __FILE__;
  std::ifstream in(here.substr(0, here.find_last_of('/') + 1) + "regex.bnf");
  ASSERT_TRUE(in.good());
  std::vector<std::string> productions{""};
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.compare(0, 2, "//") == 0) continue;
    std::istringstream words(line);
    std::string left, op, word;
    words >> left >> op;
    if (op == "||=") {
      std::string chars;
      std::getline(words >> std::ws, chars);
      if (chars.size() >= 2 && chars.front() == '"') {
        std::string unquoted;
        for (std::size_t i = 1; i + 1 < chars.size(); ++i) {
          if (chars[i] == '\\') ++i;
          unquoted += chars[i];
        }
        chars = unquoted;
      }
      for (const char c : chars) productions.push_back(left + " ::= " + c);
      continue;
    }
    std::string text = left + " ::=";
    while (words >> word) {
      if (word == "\\|") word = "|";
      if (word == "\"\\\\\"") word = "\\";
      text += " " + word;
    }
    productions.push_back(text);
  }
  ASSERT_EQ(productions.size(), static_cast<std::size_t>(regex_max_productions));
  for (int p = 1; p < regex_max_productions; ++p) EXPECT_EQ(productions[static_cast<std::size_t>(p)], regex_production_text(p)) << p;
}

}  // namespace
