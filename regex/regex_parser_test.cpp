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

// One call of the semantic action, copied out because the parser pops the terminals from its stack
// once the action returns.
struct reduction_call {
  int production;
  std::vector<std::string> texts;  // the production's terminals
  std::string lookahead;
};

// The parser takes a plain function pointer, which cannot carry state, so the recording action
// writes to this shared list. It holds the calls of the latest parse() only.
std::vector<reduction_call> calls;
int fail_at = 0;  // a production whose action fails with code 7

// Stands in for the real semantic action. argv points into the parser's terminal stack, where the
// lookahead lies just above the production's own terminals, so argv[argc] is valid even when argc
// is 0.
int record(int reduction, int argc, const std::string* argv, const int* argt, std::string& error, int) {
  reduction_call call{reduction, {}, argv[argc]};
  for (int i = 0; i < argc; ++i) {
    call.texts.push_back(argv[i]);
    // Tokens are character codes from 0 to 255, so the character goes through unsigned char before
    // the comparison. An empty text belongs to EOS.
    EXPECT_EQ(argt[i], argv[i].empty() ? regex_builtin_tables().standard_token_eos : static_cast<unsigned char>(argv[i][0]));
  }
  // Recorded before the failure check, so a production that is made to fail is still the last
  // entry.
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

// Runs one expression through a fresh parser and returns its code, message and production numbers
// in call order. The full records stay in calls until the next run.
parse_result parse(const std::string& text) {
  calls.clear();
  regex_parser parser(text, record, 0);
  // Braced initializers are evaluated from left to right, so the message is read after the parse
  // has set it.
  parse_result r{parser.parse(), parser.error(), {}};
  for (const reduction_call& c : calls) r.reductions.push_back(c.production);
  return r;
}

// Production 41 is identifier_character ::= A; the identifier characters follow in this order.
int id(char c) {
  // For example 'a' stands at index 26 and gives 67, and '9' at index 61 gives 103. Pass only
  // characters that are in the string.
  return 41 + static_cast<int>(std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789").find(c));
}

// Pins the exact bottom-up order. In "ab" the first item ends in production 5 and the next in 6,
// which extends the sequence; likewise 3 starts the alternatives and 4 adds one. In "(a)?"
// production 2 comes twice, once for the group's content and once for the whole, but the goal, 1,
// only at the end.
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
  // Without these flags the test would also pass if productions 27 and 9 were never reduced.
  bool seen_class = false, seen_plus = false;
  for (const reduction_call& c : calls) {
    if (c.production == 27) {
      seen_class = true;
      // The letters c and r are missing because their own reductions have already popped them.
      // What remains are the four terminals of production 27 itself, with the outer ] as
      // lookahead.
      EXPECT_EQ(c.texts, (std::vector<std::string>{"[", ":", ":", "]"}));
      EXPECT_EQ(c.lookahead, "]");
    }
    if (c.production == 9) {
      seen_plus = true;
      EXPECT_EQ(c.texts, std::vector<std::string>{"+"});
      EXPECT_EQ(c.lookahead, "");  // EOS
    }
    // From 41 on, the productions stand for single characters, so each hands over exactly one
    // terminal.
    if (c.production >= 41) {
      EXPECT_EQ(c.texts.size(), 1u);
    }
  }
  EXPECT_TRUE(seen_class);
  EXPECT_TRUE(seen_plus);
}

TEST(regex_parser, accepts_the_grammar_and_nothing_else) {
  // Only the syntax is judged here. The reversed range [z-a] and an arbitrary class name pass
  // because the recording action does not look at their meaning.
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
  // The expected name is that of the first token without an action: in "[[:digit]]" it is the ]
  // found where the closing colon is due. Bytes 0x7f and 0xc8 have no token name, so the quotes
  // stay empty.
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
    // Only the first line is compared, since the marked input line follows it.
    EXPECT_EQ(result.error.substr(0, result.error.find('\n')), "Error: Unexpected input \"" + r.token + "\"");
  }
}

TEST(regex_parser, error_texts_mark_the_offending_token) {
  struct row {
    std::string text, error;
  };
  // The marks are as wide as the token is shown: a tab appears as \t and gets two carets, and so
  // does the \0 for the end of input. A line that ends in a line feed shows \n and no \0.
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
  // In "a)" the state after production 11 could still shift an operator, so the ) stops it there.
  // In "a*)" nothing can follow the star within its item, so 8 and 5 are reduced before the ) is
  // found to be wrong.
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
  // The explicit length of 3 carries the NUL and the parenthesis into the string. The open
  // parenthesis would be an error if the parser read on past the NUL.
  const parse_result result = parse(std::string("a\0(", 3));
  EXPECT_EQ(result.code, 0) << result.error;
}

TEST(regex_parser, a_failing_action_stops_the_parse_with_its_code) {
  fail_at = 27;
  const parse_result result = parse("[[:x:]]a");
  // Reset before the checks, because the variable is shared and would make later tests fail at
  // production 27.
  fail_at = 0;
  EXPECT_EQ(result.code, 7);
  EXPECT_EQ(result.error, "stopped");
  // The trailing a and the outer ] cause no further reductions, as the parse ends with the failing
  // action.
  EXPECT_EQ(result.reductions.back(), 27);
}

TEST(regex_parser, deep_nesting_is_refused_with_a_message) {
  const int limit = regex_parser::max_nesting;
  const std::string ok = std::string(static_cast<std::size_t>(limit), '(') + "a" + std::string(static_cast<std::size_t>(limit), ')');
  EXPECT_EQ(parse(ok).code, 0);
  // Refused at the 1001st open parenthesis, long before the a is reached, while exactly 1000 in
  // the case above are accepted.
  const std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
  const parse_result result = parse(deep);
  EXPECT_EQ(result.code, -3);
  EXPECT_EQ(result.error.substr(0, result.error.find('\n')),
            "Error: Expression nested too deeply, more than 1000 open parentheses");
}

TEST(regex_parser, long_flat_expressions_parse) {
  std::string text;
  // Builds "ba|ba|...c", 10000 alternatives and a final c. The nesting limit counts open
  // parentheses, not length, so this must pass.
  for (int i = 0; i < 20000; ++i) text += i % 2 ? "a|" : "b";
  text += "c";
  EXPECT_EQ(parse(text).code, 0);
}

// regex_semantics switches on production numbers: the generated tables must number the
// productions as regex.bnf writes them, the one-character groups included.
TEST(regex_parser, the_tables_number_the_productions_of_regex_bnf) {
  // One more than the last production, 160, because entry 0 is counted too.
  EXPECT_EQ(regex_max_productions(), 161);
  struct row {
    int production;
    const char* text;
    int terminals;
  };
  // The last number counts terminals only: production 35 has the backslash and the x, while its
  // two hex digits are nonterminals. In the text of 121 the second space is the terminal itself.
  const row rows[] = {
      {1, "goal ::= regex", 0},
      {4, "alternation ::= alternation | concatenation", 1},
      {16, "meta ::= ( regex )", 2},
      {20, "non_matching_list ::= [ ^ list_spec ]", 3},
      {27, "class ::= [ : class_name : ]", 4},
      {34, "escape_sequence ::= \\\\ escaped_character", 1},
      {35, "hex_character ::= \\\\ x hex_digit hex_digit", 2},
      {40, "escaped_character ::= ordinary_character", 0},
      {41, "identifier_character ::= A", 1},
      {103, "identifier_character ::= 9", 1},
      {104, "ordinary_character ::= !", 1},
      {121, "ordinary_character ::=  ", 1},
      {122, "reserved_character ::= $", 1},
      {134, "reserved_character ::= \\\\", 1},
      {135, "reserved_character ::= |", 1},
      {136, "slash_character ::= t", 1},
      {139, "hex_digit ::= 0", 1},
      {160, "hex_digit ::= f", 1},
  };
  for (const row& r : rows) {
    EXPECT_EQ(regex_production_text(r.production), r.text) << r.production;
    EXPECT_EQ(regex_production_terminals(r.production), r.terminals) << r.production;
  }
  // The first number past the table gives an empty text instead of reading beyond it.
  EXPECT_EQ(regex_production_text(161), "");
}

}  // namespace
