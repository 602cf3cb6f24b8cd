/*
 * Feeds small grammar texts to the hand-written reader and checks the productions, tokens, code
 * texts and error reports that come out. The reader struct holds the text stream and the parser
 * together; read_texts and parse_failure each build one, run parse once and reduce the outcome to
 * plain strings that a table of rows can compare. Tests that look at token ids, flags or code keep
 * the reader themselves, because the tables live inside the parser and end with it. The sample
 * grammars are opened by a path derived from this source file, so they need the examples directory
 * next to this one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/char_names.h"
#include "grammar/xbnf_parser.h"
#include "support/diagnostics.h"

namespace {

// A parser over a text; the stream lives as long as the parser.
struct reader {
  explicit reader(const std::string& text, int c_option = 0, int x_option = 0)
      : in(text), parser(&in, c_option, x_option) {}
  // Must stay declared before parser: members are built in declaration order, and the parser's
  // constructor already reads the first character from this stream.
  std::istringstream in;
  xbnf_parser parser;
};

// The texts keep the order of the table, so comparing the result also checks the order in which
// productions were added.
std::vector<std::string> texts_of(production_table& pt) {
  std::vector<std::string> texts;
  for (production* p : pt.productions) texts.push_back(production_text(*p));
  return texts;
}

// Returns copies of the texts, which outlive the local parser. An exception from parse is not
// caught here and fails the calling test.
std::vector<std::string> read_texts(const std::string& text, int c_option = 0, int x_option = 0) {
  reader r(text, c_option, x_option);
  r.parser.parse();
  return texts_of(r.parser.productions());
}

struct failure {
  bool thrown = false;
  std::string message;   // up to "\r\n    in "
  std::string location;  // after it; empty for a finished text
};

// Stays at thrown == false when parse returns normally. Only app_exception is caught; an exception
// of another type leaves the function and fails the test.
failure parse_failure(const std::string& text, int c_option = 0, int x_option = 0) {
  reader r(text, c_option, x_option);
  failure f;
  try {
    r.parser.parse();
  } catch (const app_exception& e) {
    f.thrown = true;
    const std::string marker = "\r\n    in ";
    const std::size_t at = e.s.find(marker);
    f.message = e.s.substr(0, at);
    if (at != std::string::npos) f.location = e.s.substr(at + marker.size());
  }
  return f;
}

using texts = std::vector<std::string>;

}  // namespace

TEST(xbnf_parser, token_numbering_with_and_without_c) {
  struct row { int c_option; std::uint32_t expr, plus, term, first_standard, next_id; };
  // Without -c the six standard tokens take 0 to 5, then expr 6, + 7 and term 8. With -c they take
  // 256 to 261 and expr 262; + takes its character code 43 and uses up no number, so term is 263
  // and next_id 264. The second expr finds the existing token.
  const row rows[] = {{0, 6, 7, 8, 0, 9}, {1, 262, 43, 263, 256, 264}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.c_option);
    reader rd("expr ::= expr + term\n", r.c_option);
    rd.parser.parse();
    token_table& tt = rd.parser.tokens();
    EXPECT_EQ(tt.unknown->id, r.first_standard);
    EXPECT_EQ(tt.start->id, r.first_standard + 5);
    ASSERT_NE(tt.find("expr"), nullptr);
    EXPECT_EQ(tt.find("expr")->id, r.expr);
    EXPECT_EQ(tt.find("+")->id, r.plus);
    EXPECT_EQ(tt.find("term")->id, r.term);
    EXPECT_EQ(tt.next_id, r.next_id);
    EXPECT_EQ(tt.find("expr")->goal, 1u);
    EXPECT_EQ(tt.find("term")->goal, 0u);
    ASSERT_EQ(rd.parser.productions().productions.count(), 1u);
    production* p = rd.parser.productions().productions.get(0);
    EXPECT_EQ(p->id, 1u);
    EXPECT_EQ(p->line, 1u);
  }
}

TEST(xbnf_parser, standard_words_name_real_tokens) {
  // Only NULL has its standard meaning; ERROR, EOS and START are tokens of their own.
  reader r("a ::= ERROR EOS START NULL\n");
  r.parser.parse();
  token_table& tt = r.parser.tokens();
  production* p = r.parser.productions().productions.get(0);
  ASSERT_EQ(p->rhs_count(), 4u);
  EXPECT_EQ(p->rhs(0)->name, "ERROR");
  EXPECT_NE(p->rhs(0), tt.error);
  EXPECT_EQ(p->rhs(0)->real, 1u);
  // The standard tokens hold 0 to 5 and a took 6, so ERROR is the first new token of the
  // right-hand side.
  EXPECT_EQ(p->rhs(0)->id, 7u);
  EXPECT_NE(p->rhs(1), tt.eos);
  EXPECT_NE(p->rhs(2), tt.start);
  EXPECT_EQ(p->rhs(3), tt.null);
  // NULL is counted here and still stays in the right-hand side, which is why rhs_count above is 4
  // and not 3.
  EXPECT_EQ(p->nulls, 1u);
}

TEST(xbnf_parser, lines_to_productions) {
  struct row { std::string input; texts expected; };
  // A ||= line yields one production for each character of its words and is shown with ::=, so 012
  // 3 gives four. The expected texts are in printed form: a tab read from \t shows as \t again,
  // and a backslash inside an expression shows doubled, while \/ has already lost its backslash on
  // reading. A bar at a line end keeps the left-hand side open across blank lines, and at the end
  // of input it adds no empty production.
  const row rows[] = {
      {"a ::= b | c\n", {"a ::= b", "a ::= c"}},
      {"a ::= b |\nc\n", {"a ::= b", "a ::= c"}},
      {"a ::= b |\n\n c | d\n", {"a ::= b", "a ::= c", "a ::= d"}},
      {"a\n::= b c\n", {"a ::= b c"}},  // a left-hand side alone carries over
      {"a ::=\nb c\n", {"a ::= b c"}},  // so does an operator at the line end
      {"a ::= b\nc ::= d", {"a ::= b", "c ::= d"}},  // no line end at the end of input
      {"a ::= b |", {"a ::= b"}},
      {"\n\n  a   ::=\tb  \n\n", {"a ::= b"}},
      {"a ::= \\| b\n", {"a ::= | b"}},            // an escaped bar is a symbol
      {"a ::= b \"|\" c\n", {"a ::= b", "a ::= c"}},  // a quoted one still separates
      {"\\::= ::= \\||=\n", {"::= ::= ||="}},       // escaped operators are words
      {"a ::= \"x y\"z \"\"q\n", {"a ::= x yz q"}},
      {"a ::= x\\ty \\q\n", {"a ::= x\\ty q"}},
      {"a ::= \\x41 =\n", {"a ::= x41 ="}},         // no hexadecimal characters
      {"a ::= // b\n", {"a ::= // b"}},             // no comments: an empty expression
      {"a ::= /x\\/y/ /a\\b/ /\\\\/\n", {"a ::= /x/y/ /a\\\\b/ /\\\\\\\\/"}},
      {"a ::= { b }\n", {"a ::= { b }"}},           // "{" inside a line is a word
      {"a ::= b\r\nc ::= d |\r\n e\r\n", {"a ::= b", "c ::= d", "c ::= e"}},
      {"a ::= b\f\vc\r\n", {"a ::= b c"}},
      {"digit ||= 012 3\n", {"digit ::= 0", "digit ::= 1", "digit ::= 2", "digit ::= 3"}},
      {"s ||= ab | c\n", {"s ::= a", "s ::= b", "s ::= c"}},
      {"", {}},
      {"only_a_word\n", {}},
  };
  // Each row gets a fresh parser, so no left-hand side, token or production carries over from one
  // row to the next.
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    EXPECT_EQ(read_texts(r.input), r.expected);
  }
}

TEST(xbnf_parser, production_fields) {
  reader r("x ::= a NULL b\ny ::= NULL\nx ::= a |\n b\n");
  r.parser.parse();
  list<production, ownership::owns_items>& ps = r.parser.productions().productions;
  ASSERT_EQ(ps.count(), 4u);
  // tokens includes the left-hand side: x, a, NULL and b make 4.
  EXPECT_EQ(ps.get(0)->tokens.count(), 4u);
  EXPECT_EQ(ps.get(0)->nulls, 1u);
  EXPECT_EQ(ps.get(1)->nulls, 1u);
  EXPECT_EQ(ps.get(2)->nulls, 0u);
  // Every alternative keeps the line of its left-hand side.
  const std::uint32_t lines[] = {1, 2, 3, 3};
  for (std::uint32_t i = 0; i < 4; ++i) {
    // Ids count from 1 in the order of adding, while list positions count from 0.
    EXPECT_EQ(ps.get(i)->id, i + 1);
    EXPECT_EQ(ps.get(i)->line, lines[i]);
  }
  token_table& tt = r.parser.tokens();
  // Only the left-hand side of the very first production is the goal; the later line for x and the
  // one for y change nothing.
  EXPECT_EQ(tt.find("x")->goal, 1u);
  EXPECT_EQ(tt.find("y")->goal, 0u);
}

// A ||= line can set the goal too: the first line gives s ::= a and s ::= b, and the later
// left-hand side t does not take the mark over.
TEST(xbnf_parser, goal_is_the_first_left_hand_side) {
  reader r("s ||= ab\nt ::= s\n");
  r.parser.parse();
  EXPECT_EQ(r.parser.tokens().find("s")->goal, 1u);
  EXPECT_EQ(r.parser.tokens().find("t")->goal, 0u);
}

TEST(xbnf_parser, character_productions_under_c) {
  reader r("digit ||= 0123456789\n", 1);
  r.parser.parse();
  list<production, ownership::owns_items>& ps = r.parser.productions().productions;
  ASSERT_EQ(ps.count(), 10u);
  for (std::uint32_t i = 0; i < 10; ++i) {
    // The character 0 has code 48, so the ten digits get 48 to 57 in the order they are written.
    EXPECT_EQ(ps.get(i)->rhs(0)->id, 48 + i);
    EXPECT_EQ(ps.get(i)->rhs(0)->ident, long_ascii[48 + i]);
  }
  // The digits draw nothing from the counter: after the standard tokens 256 to 261, digit gets 262
  // and the next free number is 263.
  EXPECT_EQ(r.parser.tokens().find("digit")->id, 262u);
  EXPECT_EQ(r.parser.tokens().next_id, 263u);
}

TEST(xbnf_parser, regular_expression_tokens) {
  reader r("number ::= /[0-9]+/\nsum ::= number /\\+/ number\nplus ::= /\\+/ \"/x/\"\n");
  r.parser.parse();
  token_table& tt = r.parser.tokens();
  // The expression is the only word on the right-hand side of number, so its friendly name becomes
  // that left-hand name between slashes. The token is still found by its own text.
  token* digits = tt.find("/[0-9]+/");
  ASSERT_NE(digits, nullptr);
  EXPECT_EQ(digits->regex, 1u);
  EXPECT_EQ(digits->friendly_name, "/number/");
  EXPECT_EQ(digits->printable_friendly_name, "/number/");
  EXPECT_EQ(digits->define_name, define_name_of("/[0-9]+/"));  // only the friendly name moves
  token* plus = tt.find("/\\+/");
  ASSERT_NE(plus, nullptr);
  EXPECT_EQ(plus->friendly_name, "/\\+/");  // never alone on a right-hand side
  // The printable form escapes the backslash: the one in /\+/ becomes two.
  EXPECT_EQ(plus->printable_friendly_name, "/\\\\+/");
  EXPECT_EQ(plus->regex, 1u);
  // A quoted text that looks like an expression is a plain word.
  EXPECT_EQ(tt.find("/x/")->regex, 0u);
}

TEST(xbnf_parser, extension_productions) {
  struct row { std::string input; texts expected; std::vector<std::uint32_t> nulls; };
  // The production as written comes first, followed by those of its suffixed words from left to
  // right; b has no suffix and adds none. The * and + forms recurse on the left and the - form on
  // the right. An alternative gets its extensions before the next one is added, so a ::= y comes
  // last in the final row.
  const row rows[] = {
      {"list ::= item*\n",
       {"list ::= item*", "item* ::= item* item", "item* ::= NULL"}, {0, 0, 1}},
      {"list ::= item+\n", {"list ::= item+", "item+ ::= item+ item", "item+ ::= item"}, {0, 0, 0}},
      {"list ::= item-\n", {"list ::= item-", "item- ::= item item-", "item- ::= item"}, {0, 0, 0}},
      {"opt ::= a? b c*\n",
       {"opt ::= a? b c*", "a? ::= a", "a? ::= NULL", "c* ::= c* c", "c* ::= NULL"},
       {0, 0, 1, 0, 1}},
      {"a ::= * + - ?\n", {"a ::= * + - ?"}, {0}},  // one character: no suffix
      {"a ::= x* | y\n", {"a ::= x*", "x* ::= x* x", "x* ::= NULL", "a ::= y"}, {0, 0, 1, 0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    reader rd(r.input, 0, 1);
    rd.parser.parse();
    EXPECT_EQ(texts_of(rd.parser.productions()), r.expected);
    std::vector<std::uint32_t> nulls;
    // The NULL counter is a field of its own, which matching texts alone would not prove; for opt
    // ::= a? b c* it is 1 just for a? ::= NULL and c* ::= NULL.
    for (production* p : rd.parser.productions().productions) nulls.push_back(p->nulls);
    EXPECT_EQ(nulls, r.nulls);
  }
  // Without -X a suffixed word is an ordinary token.
  EXPECT_EQ(read_texts("list ::= item*\n"), texts{"list ::= item*"});
  // Under -c the base of a one-character word takes its code.
  reader c("l ::= x+\n", 1, 1);
  c.parser.parse();
  // x is one character and takes its code 120, although it occurs in the input only as part of x+.
  EXPECT_EQ(c.parser.tokens().find("x")->id, 120u);
}

TEST(xbnf_parser, code_segments) {
  {
    // A "}" that does not start a line does not end the segment; the end of input does.
    reader r("a ::= b\n  {\n x }\n}\nc ::= d\n{\nopen");
    r.parser.parse();
    list<production, ownership::owns_items>& ps = r.parser.productions().productions;
    ASSERT_EQ(ps.count(), 2u);
    // The segment of a production keeps both brace lines and the blank in front of x, while the
    // blanks before the opening brace are dropped.
    EXPECT_EQ(ps.get(0)->code, "{\n x }\n}");
    EXPECT_EQ(ps.get(1)->code, "{\nopen");
  }
  {
    // With -X the segment belongs to the production as written.
    reader r("list ::= item*\n{\ncode\n}\n", 0, 1);
    r.parser.parse();
    EXPECT_EQ(r.parser.productions().productions.get(0)->code, "{\ncode\n}");
    // Position 2 is item* ::= NULL, the last production added, where the code would land if it
    // simply went to the newest one.
    EXPECT_EQ(r.parser.productions().productions.get(2)->code, "");
  }
  {
    // A "{" after a regular expression in the middle of a line is a word, not a segment
    // (one after an expression that began a line is: see the errors).
    reader r("block ::= a /x/ { y\n");
    r.parser.parse();
    EXPECT_EQ(texts_of(r.parser.productions()), texts{"block ::= a /x/ { y"});
  }
}

// A word alone on its line followed by a segment makes a named block instead of code for a
// production. The tag is that word, and blocks keep the order of the input.
TEST(xbnf_parser, named_code_blocks) {
  reader r("kelp_include\n{\n#include <x>\n}\na ::= b\nkelp_global\r\n{\r\nint g;\r\n}\r\n"
           "raw\n{ kept }\n}\n");
  r.parser.parse();
  code_block_list& blocks = r.parser.code_blocks();
  ASSERT_EQ(blocks.count(), 3u);
  EXPECT_EQ(blocks.get(0)->tag, "kelp_include");
  EXPECT_EQ(blocks.get(0)->code, "#include <x>");
  EXPECT_EQ(blocks.get(1)->tag, "kelp_global");
  EXPECT_EQ(blocks.get(1)->code, "int g;");  // CR LF reads as LF
  // The opening brace shares its line with text here, and both braces stay in the block; in the
  // two blocks above they stand alone on their lines and are left out.
  EXPECT_EQ(blocks.get(2)->code, "{ kept }\n}");
  EXPECT_EQ(texts_of(r.parser.productions()), texts{"a ::= b"});
  // The segment after kelp_global goes to the block, even though a ::= b was the last production
  // before it.
  EXPECT_EQ(r.parser.productions().productions.get(0)->code, "");
  EXPECT_EQ(r.parser.tokens().find("a")->goal, 1u);  // a block is not the first production
}

TEST(xbnf_parser, errors) {
  struct row { std::string input; std::string message; std::string function; int x_option; };
  const row rows[] = {
      {"| b\n", "line 1: found |, but no previous LHS", "parse_bnf", 0},
      {"a ::= b\n\n| c\n", "line 3: found |, but no previous LHS", "parse_bnf", 0},
      {"::= b\n", "line 1: missing LHS", "parse_bnf", 0},
      {"x ::= y\n  ||= b\n", "line 2: missing LHS", "parse_bnf", 0},
      {"/x/ ::= b\n", "line 1: found /regular expression/, but expecting LHS", "parse_bnf", 0},
      {"a = b\n", "line 1: found =, expecting BNF becomes symbol: ::= or ||=", "parse_bnf", 0},
      {"a\n\nb ::= c\n", "line 3: found b, expecting BNF becomes symbol: ::= or ||=", "parse_bnf", 0},
      {"a ::= | b\n", "line 1, pos 7 : missing or blank RHS before |", "parse_bnf", 0},
      {"a ::= b | | c\n", "line 1, pos 11 : missing or blank RHS before |", "parse_bnf", 0},
      {"a ::= /b\n", "line 1, pos 7 to line 1 : unterminated /regular expression/", "get_word", 0},
      {"a ::= b\n  c ::= d /e\\/", "line 2, pos 11 to line 2 : unterminated /regular expression/",
       "get_word", 0},
      {"a ::= /b\\\nc/\n", "line 1, pos 7 to line 1 : unterminated /regular expression/",
       "get_word", 0},
      {"a ::= b\n{\nx\n}\n{\ny\n}\n", "line 7: found code segment, but no previous production\n",
       "parse", 0},
      {"\n{\nx\n}\n", "line 4: found code segment, but no previous production\n", "parse", 0},
      // An expression that begins a line leaves the count of empty words as it was.
      {"a ::=\n/x/ {\ny\n}\n", "line 4: unable to process the weird mixture of BNF and code segments\n",
       "parse", 0},
      {"a ::= b |\n/x/ {\ny\n}\n", "line 4: unable to process the weird mixture of BNF and code segments\n",
       "parse", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    const failure f = parse_failure(r.input, 0, r.x_option);
    // Leaves the whole test at the first input that does not throw, since the fields compared
    // below would be empty.
    ASSERT_TRUE(f.thrown);
    EXPECT_EQ(f.message, r.message);
    // The check ends right after the word line, so the number that follows, which shifts whenever
    // the parser source is edited, is not pinned.
    EXPECT_NE(f.location.find("xbnf_parser.cpp:xbnf_parser::" + r.function + " line "),
              std::string::npos)
        << f.location;
  }
}

TEST(xbnf_parser, duplicate_reports) {
  struct row { std::string input; int x_option; std::string message; };
  const row rows[] = {
      {"a ::= b c\nd ::= e\na ::= b c\n", 0,
       "Duplicate production found:\n"
       "    line   1:  original: a ::= b c\n"
       "    line   3: duplicate: a ::= b c\n"},
      {"a ::= b | b\n", 0,
       "Duplicate production found:\n"
       "    line   1:  original: a ::= b\n"
       "    line   1: duplicate: a ::= b\n"},
      {"s ||= aba\n", 0,
       "Duplicate production found:\n"
       "    line   1:  original: s ::= a\n"
       "    line   1: duplicate: s ::= a\n"},
      {"a ::= item*\nb ::= item*\n", 1,
       "Duplicate production found:\n"
       "    line   1:  original: item* ::= item* item\n"
       "    line   2: duplicate: item* ::= item* item\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    const failure f = parse_failure(r.input, 0, r.x_option);
    ASSERT_TRUE(f.thrown);
    EXPECT_EQ(f.message, r.message);
    EXPECT_EQ(f.location, "");  // a finished text: nothing appended
  }
  // Not duplicates: other order, or NULL making a longer production.
  EXPECT_EQ(read_texts("a ::= b c | c b | b | b NULL\n").size(), 4u);
}

TEST(xbnf_parser, word_flags) {
  reader r("  \\{ \"a b\" /x/\n{\n}\n");
  xbnf_parser& p = r.parser;
  EXPECT_EQ(p.get_word(), "{");  // escaped: no segment, and counted
  // The quotes are gone and the blank between them is kept, whereas the slashes of the expression
  // below stay part of the word.
  EXPECT_EQ(p.get_word(), "a b");
  EXPECT_EQ(p.get_word(), "/x/");
  EXPECT_EQ(p.get_word(), "");  // the line end is left for parse
}

TEST(xbnf_parser, debug_prints) {
  const auto traced = [](int debug) {
    std::istringstream in("a ::= b\n");
    // Capturing has to start before the parser is built, because the constructor already reads the
    // first character and prints it at level 3.
    testing::internal::CaptureStdout();
    xbnf_parser p(&in, 0, 0, debug);
    p.parse();
    return testing::internal::GetCapturedStdout();
  };
  // Each word is printed in brackets with a blank on either side, and the line end shows as the
  // empty word [].
  EXPECT_EQ(traced(2), " [a]  [::=]  [b]  [] ");
  // Characters as they are read, interleaved with the words (the first one by the constructor).
  EXPECT_EQ(traced(3), "a  [a] ::=  [::=] b\n [b]  [] ");
}

TEST(xbnf_parser, no_stream_reads_nothing) {
  xbnf_parser p(nullptr, 0, 0);
  p.parse();
  EXPECT_EQ(p.productions().productions.count(), 0u);
  // The six standard tokens exist without any input, which is why the first name of a grammar gets
  // id 6 without -c.
  EXPECT_EQ(p.tokens().tokens.count(), 6u);
}

namespace {

// Cuts the file name off __FILE__ at the last slash, so /src/grammar/xbnf_parser_test.cpp leads to
// /src/grammar/../examples/. If the compiler was given a relative path, the test must run from the
// directory that path starts at.
std::string example_path(const std::string& name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../examples/" + name;
}

}  // namespace

TEST(xbnf_parser, example_grammars) {
  {
    // Binary mode hands over the bytes unchanged, so line ends are left to the parser on every
    // platform.
    std::ifstream in(example_path("calc.bnf"), std::ios::binary);
    ASSERT_TRUE(in.is_open());
    xbnf_parser p(&in, 0, 0);
    p.parse();
    EXPECT_EQ(p.productions().productions.count(), 12u);
    EXPECT_EQ(p.tokens().find("calc")->goal, 1u);
    EXPECT_EQ(p.tokens().find("/")->regex, 0u);
    token* number = p.tokens().find("/[0-9]+(\\.[0-9]+)?/");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->friendly_name, "/number/");
    std::uint32_t with_code = 0;
    for (production* q : p.productions().productions) with_code += !q->code.empty();
    EXPECT_EQ(with_code, 7u);
    ASSERT_EQ(p.code_blocks().count(), 1u);
    EXPECT_EQ(p.code_blocks().get(0)->tag, "kelp_include");
    // The 19 characters are the 17 of the include line, its line end and the # of the next line.
    // The match shows that the block starts after its brace line.
    EXPECT_EQ(p.code_blocks().get(0)->code.compare(0, 19, "#include <cstdio>\n#"), 0);
  }
  {
    std::ifstream in(example_path("json.bnf"), std::ios::binary);
    ASSERT_TRUE(in.is_open());
    xbnf_parser p(&in, 0, 0);
    p.parse();
    EXPECT_EQ(p.productions().productions.count(), 19u);
    EXPECT_EQ(p.tokens().find("json")->goal, 1u);
    EXPECT_EQ(p.tokens().find("{")->regex, 0u);
    EXPECT_EQ(p.tokens().find("/\"([^\"\\\\]|\\\\.)*\"/")->friendly_name, "/string/");
    EXPECT_TRUE(p.code_blocks().empty());
  }
}

// The grammar-file grammar itself: operators as right-hand words, escaped bars, the code and
// eol expressions.
TEST(xbnf_parser, grammar_file_grammar) {
  // The raw literal passes backslashes and quotes on as written. It ends at the first closing
  // parenthesis directly followed by a double quote, so the grammar must not contain that pair.
  const std::string text = R"(goal ::= grammar
grammar ::= statement
grammar ::= grammar statement
statement ::= production EOL
statement ::= production eol code
statement ::= include_tag eol code
statement ::= eol
production ::= LHEX prodop RHEX
production ::= LHEX prodop eol RHEX
LHEX ::= LHS
LHEX ::= NULL
prodop ::= ::=
prodop ::= =
prodop ::= \|
prodop ::= ||=
RHEX ::= RHS
RHEX ::= RHEX \| RHS
RHEX ::= RHEX \| eol RHS
RHS ::= regex_token
RHS ::= RHS regex_token
LHS ::= plain_token
regex_token ::= token
regex_token ::= regex
plain_token ::= token
token ::= word
token ::= quoted_text
token ::= escaped_word
token ::= hex_character
include_tag ::= word
EOL ::= eol
EOL ::= EOS
code ::= /^{([^[:eol:]]|[[:eol:]][^}])*[[:eol:]]}/
regex ::= /\/([^\\[:eol:]\/]|\\.)*\//
hex_character ::= /\\x[0-9A-Fa-f][0-9A-Fa-f]/
escaped_word ::= /\\[^[:space:]]+/
quoted_text ::= /"([^\\[:eol:]\"]|\\.)*"|'([^\\[:eol:]\']|\\.)*'/
word ::= /[^[:space:]]+/
eol ::= /[[:space:]]*(\/\/[^[:eol:]]*)?[[:eol:]]+[[:blank:]]*([[:space:]]*(\/\/[^[:eol:]]*)?[[:eol:]]+[[:blank:]]*)*/
)";
  reader r(text);
  r.parser.parse();
  list<production, ownership::owns_items>& ps = r.parser.productions().productions;
  ASSERT_EQ(ps.count(), 38u);
  // Only the second word of a production is taken as its operator, so a further ::= or ||= is an
  // ordinary symbol. The bar still separates there and has to be escaped.
  EXPECT_EQ(production_text(*ps.get(11)), "prodop ::= ::=");
  EXPECT_EQ(production_text(*ps.get(14)), "prodop ::= ||=");
  EXPECT_EQ(production_text(*ps.get(17)), "RHEX ::= RHEX | eol RHS");
  EXPECT_EQ(ps.get(10)->rhs(0), r.parser.tokens().null);
  const char* names[] = {"goal", "grammar", "statement", "production", "EOL", "eol", "code",
                         "include_tag", "LHEX", "prodop", "RHEX", "LHS", "::=", "=", "|", "||=",
                         "RHS", "regex_token", "plain_token", "token", "regex", "word",
                         "quoted_text", "escaped_word", "hex_character"};
  // Ids follow first appearance: goal is 6 and the 25th name, hex_character, is 30. NULL takes no
  // number in between because it is a standard token.
  for (std::uint32_t i = 0; i < 25; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_NE(r.parser.tokens().find(names[i]), nullptr);
    EXPECT_EQ(r.parser.tokens().find(names[i])->id, 6 + i);
  }
  // This reader has no standard EOS: the word is a token of its own, numbered before the
  // seven expressions.
  EXPECT_EQ(r.parser.tokens().find("EOS")->id, 31u);
  // In the name each \/ of the text has become a plain slash, while a pair of backslashes stays a
  // pair.
  EXPECT_EQ(ps.get(32)->rhs(0)->name, "//([^\\\\[:eol:]/]|\\\\.)*//");
  EXPECT_EQ(ps.get(32)->rhs(0)->friendly_name, "/regex/");
  // With EOS at 31, the seven expressions take 32 to 38, and this is the last of them.
  EXPECT_EQ(ps.get(37)->rhs(0)->id, 38u);
}
