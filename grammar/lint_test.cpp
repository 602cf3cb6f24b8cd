/*
 * Checks the lint helpers on small grammars written as string literals, most of them as tables of
 * rows. Tests that need the reader go through read_grammar, which parses a text and keeps the
 * places found in it; language_warnings hands those places to lint_code_language and turns each
 * warning into a line, a column and the start of its message. The layout test gives its text
 * straight to lint_layout, so its rows need not be grammars the reader accepts. Offsets count
 * bytes of the grammar text from 0, while lines and columns count from 1.
 */
#include "grammar/lint.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(lint, edit_distance_counts_a_swap_as_one_edit) {
  struct row { std::string a, b; int distance; };
  const row rows[] = {
      {"term", "term", 0},  {"trem", "term", 1},   {"term", "terms", 1},  {"tern", "term", 1},
      {"", "abc", 3},       {"abc", "", 3},        {"ab", "ba", 1},       {"abc", "ca", 3},  // no edit twice
      {"Term", "term", 1},  {"factor", "fcator", 1}, {"expr", "epxr", 1}, {"kitten", "sitting", 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.a + " / " + r.b);
    EXPECT_EQ(edit_distance(r.a, r.b), r.distance);
    // The arguments are swapped because an insertion one way is a deletion the other way, so the
    // distance has to be the same in both directions.
    EXPECT_EQ(edit_distance(r.b, r.a), r.distance);
  }
}

TEST(lint, misspelt_names_by_length_and_case) {
  struct row { std::string word, name; bool misspelt; };
  // Rows sit on both sides of each length limit: "if" and "id" are one edit apart but only two
  // characters long, and "false" and "value" are two edits apart with five characters, one short
  // of six.
  const row rows[] = {
      {"trem", "term", true},          {"term", "term", false},
      {"Factor", "factor", true},      {"FACTOR", "factor", false},  // capitals: a keyword as meant
      {"Id", "id", true},              {"ID", "id", false},
      {"if", "id", false},             {"num", "sum", true},         // one edit needs three characters
      {"statment", "statement", true}, {"false", "value", false},    // two edits need six
      {"exprsn", "expression", false}, {"lsit_item", "list_item", true},
      {"stmtz", "stmts", true},        {"a", "b", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.word + " / " + r.name);
    EXPECT_EQ(looks_misspelt(r.word, r.name), r.misspelt);
  }
}

TEST(lint, line_index_counts_from_one) {
  // The lines start at offsets 0, 3 and 4, so offset 3 is the empty second line and offset 5 is
  // the "d" of the third.
  const line_index lines("ab\n\ncd\n");
  EXPECT_EQ(lines.line(0), 1);
  EXPECT_EQ(lines.column(1), 2);
  EXPECT_EQ(lines.line(2), 1);  // the line feed belongs to its line
  EXPECT_EQ(lines.line(3), 2);
  EXPECT_EQ(lines.line(5), 3);
  EXPECT_EQ(lines.column(5), 2);
}

TEST(lint, code_without_literals_blanks_strings_and_comments) {
  // The escaped quote must not end the string: if it did, the "{" after it would survive and upset
  // the brace counts of the layout check.
  const std::string code = "a(\"}\\\"{\", '{'); // }\nb /* { \n } */ c";
  EXPECT_EQ(code_without_literals(code, 0, static_cast<int>(code.size()) - 1),
            "a(      ,    );     \nb      \n      c");
  EXPECT_EQ(code_without_literals("x \"open\ny", 0, 8), "x      \ny");  // a literal ends with its line
}

namespace {

// The places of a grammar as the default reader keeps them.
struct read_grammar {
  // The reader gets the address of this object's own places, which are declared before it and so
  // outlive it on destruction.
  explicit read_grammar(const std::string& grammar_text) : text(grammar_text) {
    bnf_reader_options options;
    options.quiet = true;
    options.places = &places;
    reader = std::make_unique<bnf_reader>(options);
    std::istringstream in(text);
    ok = reader->read(in) == 0;
  }
  std::string text;
  reader_places places;
  std::unique_ptr<bnf_reader> reader;
  bool ok = false;
};

std::vector<std::string> language_warnings(const std::string& grammar, code_language language) {
  read_grammar g(grammar);
  // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a vector;
  // a failed read is reported and the helper goes on.
  EXPECT_TRUE(g.ok);
  lint_target target;
  target.language = language;
  target.template_name = "t";
  target.markers = {"kelp_global"};
  std::vector<std::string> out;
  const line_index lines(g.text);
  // The message is cut at its first comma, which drops the template advice and also the count of
  // further segments, so expectations cover only the first mark and its position.
  for (const lint_warning& w : lint_code_language(g.text, g.places, target))
    out.push_back(std::to_string(lines.line(w.offset)) + ":" + std::to_string(lines.column(w.offset)) + " " +
                  w.text.substr(0, w.text.find(',')));
  return out;
}

}  // namespace

TEST(lint, reader_places_follow_the_symbols) {
  read_grammar g("a ::= b 'c'\n| /d/ \\x41\ne ::=\n  f\n");
  ASSERT_TRUE(g.ok);
  ASSERT_EQ(g.places.alternatives.size(), 3u);
  const reader_places::alternative& first = g.places.alternatives[0];
  EXPECT_EQ(first.lhs, 0);
  EXPECT_EQ(first.op, 2);
  ASSERT_EQ(first.rhs.size(), 2u);
  EXPECT_EQ(first.rhs[1].offset, 8);
  EXPECT_EQ(first.rhs[1].form, reader_places::literal);
  // Its lhs is -1 because the line names no left-hand side; op is then the offset of the "|"
  // itself.
  const reader_places::alternative& second = g.places.alternatives[1];  // "|" begins a statement
  EXPECT_EQ(second.statement, first.statement + 1);
  EXPECT_EQ(second.lhs, -1);
  EXPECT_EQ(second.op, 12);
  EXPECT_EQ(second.rhs[0].form, reader_places::regex);
  EXPECT_EQ(second.rhs[1].form, reader_places::hex_character);
  // The escape \x41 takes four bytes in the text, 18 to 21, and the line feed is 22, so "e" is at
  // 23.
  const reader_places::alternative& third = g.places.alternatives[2];
  EXPECT_EQ(third.statement, first.statement + 2);
  EXPECT_EQ(third.lhs, 23);
  EXPECT_EQ(third.rhs[0].offset, 31);
}

TEST(lint, reader_places_of_alternatives_after_a_bar) {
  read_grammar g("a ::= b |\n  c | d\n");
  ASSERT_TRUE(g.ok);
  ASSERT_EQ(g.places.alternatives.size(), 3u);
  // The bar at the end of the first line keeps the statement open, so "c" on the next line still
  // belongs to statement 1.
  for (const reader_places::alternative& a : g.places.alternatives) EXPECT_EQ(a.statement, 1u);
  EXPECT_EQ(g.places.alternatives[1].op, -1);
  EXPECT_EQ(g.places.alternatives[1].rhs[0].offset, 12);
}

TEST(lint, code_language_marks_outside_literals_only) {
  const std::string cpp = "g ::= x\n{\n  s(\"std::\"); // std::\n  p->next = 0;\n}\n";
  EXPECT_EQ(language_warnings(cpp, code_language::java),
            std::vector<std::string>{"4:4 this code segment holds C++ (\"->\")"});
  EXPECT_TRUE(language_warnings(cpp, code_language::cpp).empty());
  const std::string lambda = "g ::= x\n{\n  run((a, b) -> a + b);\n}\n";
  // An arrow counts as C++ only directly between a name, ")" or "]" and a name; here blanks
  // surround it.
  EXPECT_TRUE(language_warnings(lambda, code_language::java).empty());
  // Named blocks count only where the template writes them.
  const std::string blocks = "g ::= x\nkelp_include\n{\n#include <x>\n}\nkelp_global\n{\nstd::string s;\n}\n";
  EXPECT_EQ(language_warnings(blocks, code_language::java),
            std::vector<std::string>{"8:1 this code segment holds C++ (\"std::\")"});
  const std::string java = "g ::= x\n{\n  System.out.println(1);\n}\ng ::= y\n{\n  MySystem.out(2);\n}\n";
  EXPECT_EQ(language_warnings(java, code_language::cpp),
            std::vector<std::string>{"3:3 this code segment holds Java (\"System.out\")"});
}

TEST(lint, layout_of_code_segments) {
  struct row { std::string text; std::vector<std::string> at; };  // line:column of each warning
  const row rows[] = {
      {"g ::= x\n{\n  s(\"}\", '}'); /* }\n} */ f({});\n}\n", {}},  // braces in literals and comments
      {"g ::= x\r\n{\r\n  f();\r\n}\r\n", {}},
      {"tag\n{\nint f() {\n}\nint x;\n}\n", {"4:1"}},          // the helper's "}" ends the segment
      {"g ::= x\n{\n  f();\n  }\ny ::= z\n{\n}\n", {"4:3"}},  // the segment goes on past its brace
      {"g ::= x\n{\n  f();\n", {"2:1"}},                       // never ends
      {"g ::= x\n  {\n  f();\n  }\n", {"2:3"}},
      {"g ::=\n  { m }\nm ::= x\n", {}},                       // a "{" word of a continued line
      {"g ::=\n{ m }\nm ::= x\n", {}},
      {"g ::= x {\n  f();\n}\n", {"1:9"}},
      {"g ::= {\nh ::= }\n", {}},                              // "{" and "}" as terminals
      {"a\n  {\n  { f(); }\n  }\n  {\n", {"2:3", "5:3"}},        // not the code lines of the block
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const line_index lines(r.text);
    std::vector<std::string> at;
    for (const lint_warning& w : lint_layout(r.text))
      at.push_back(std::to_string(lines.line(w.offset)) + ":" + std::to_string(lines.column(w.offset)));
    EXPECT_EQ(at, r.at);
  }
}
