// NFA construction: labels of the character-level constructs, fragment shapes, joining
// expressions into one set, and the NFA dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "regex/char_classes.h"
#include "regex/regex.h"
#include "support/captured_output.h"
#include "support/text.h"

namespace {

// Bytes come out in ascending order, not in the order of the expression: [[:blank:][:digit:]x]
// lists the tab, the space, the digits and then x.
std::string members(const nfa_node* n) {
  std::string s;
  for (int c = 0; c < 256; ++c)
    if (n->label[c] != '.') s += regex_symbol_text(c);
  if (n->sol == '^') s += "^SOL";
  if (n->eol == '$') s += "EOL$";
  return s;
}

// The first node of a one-node expression: the entry node's only successor.
const nfa_node* first_node(regex& rex, const std::string& text) {
  // The ASSERT macros cannot be used in a function that returns a value, so a failure is recorded
  // by EXPECT and passed on as null, which the callers check.
  nfa_node* entry = rex.add_regex(text, 1);
  EXPECT_NE(entry, nullptr) << text << ": " << rex.error_text();
  if (!entry) return nullptr;
  // Holds while the set has this one expression, since add_regex attaches later ones to the same
  // entry node.
  EXPECT_EQ(entry->epsilon.size(), 1u);
  return entry->epsilon[0];
}

TEST(regex_nfa, character_constructs_label_one_node) {
  struct row {
    std::string text, members;
  };
  const row rows[] = {
      {"[a-b]", "ab"},
      {"[z-a]", ""},
      {"[[:blank:][:digit:]x]", "\\x09 0123456789x"},
      {"\\x41", "A"},
      {"\\xff", "\\xFF"},
      {"\\x0a", "\\x0A"},
      {"\\n\\r", "\\x0A"},  // first of two nodes
      {"\\t", "\\x09"},
      {"\\r", "\\x0D"},
      {"\\.", "."},
      {"\\ ", " "},
      {"[\\-\\]x]", "-]x"},
      {"a|b|c", "abc"},
      {"^", "^SOL"},
      {"$", "EOL$"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    regex rex;
    const nfa_node* n = first_node(rex, r.text);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(members(n), r.members);
  }
}

TEST(regex_nfa, class_and_complement_labels_are_the_class_maps) {
  struct row {
    std::string text;
    const char* map;
  };
  // The name notnullx is cut to seven letters and so finds the notnull class.
  const row rows[] = {{"[[:notnullx:]]", regex_class_notnull}, {".", regex_class_dot}, {"[[:regres:]]", regex_class_regres}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    regex rex;
    const nfa_node* n = first_node(rex, r.text);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(std::string(n->label, 256), std::string(r.map, 256));
  }
  regex rex;
  const nfa_node* n = first_node(rex, "[^[:space:]]");
  ASSERT_NE(n, nullptr);
  for (int c = 0; c < 256; ++c) {
    const bool space = (c >= 9 && c <= 13) || c == 32;
    EXPECT_EQ(n->has_byte(static_cast<unsigned char>(c)), !space) << c;
  }
  // A member is not necessarily stored as its own byte. The dot in particular needs another
  // character, as '.' would read as absent.
  EXPECT_EQ(n->label[0], 'C');
  EXPECT_EQ(n->label[static_cast<unsigned char>('.')], 'D');
  EXPECT_EQ(n->label[static_cast<unsigned char>('a')], 'a');
  EXPECT_EQ(n->label[200], 'H');
}

// A failure must leave neither a start node nor a text in the set. In the second row the character
// x has been read before the class lookup fails.
TEST(regex_nfa, unknown_classes_fail_with_their_first_seven_letters) {
  struct row {
    std::string text, error;
  };
  const row rows[] = {{"[[:foo:]]", "unknown regex character class \"[:foo:]\""},
                      {"x[[:abcdefghij:]]", "unknown regex character class \"[:abcdefg:]\""}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    regex rex;
    EXPECT_EQ(rex.add_regex(r.text, 1), nullptr);
    EXPECT_EQ(rex.error_code(), 1);
    EXPECT_EQ(rex.error_text(), r.error);
    EXPECT_EQ(rex.nfa_start(), nullptr);
    EXPECT_EQ(rex.expression(1), "");
  }
}

// The first two expressions stop partway, where elements can be left on the semantic stack. As
// nfa_compile throws unless one element remains after a parse, the third call would fail if they
// were still there.
TEST(regex_nfa, a_failed_expression_leaves_the_compiler_usable) {
  regex rex;
  EXPECT_EQ(rex.add_regex("(a|[[:x:]]", 1), nullptr);
  EXPECT_EQ(rex.add_regex("(ab", 2), nullptr);
  EXPECT_EQ(rex.error_code(), -2);
  ASSERT_NE(rex.add_regex("ab", 3), nullptr);
  EXPECT_EQ(rex.expression(3), "ab");
}

// Successors are checked by position, so these cases also fix the order in which the actions add
// epsilon edges.
TEST(regex_nfa, fragment_shapes) {
  {
    SCOPED_TRACE("a|b merges into one node");
    regex rex;
    const nfa_node* n = first_node(rex, "a|b");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(members(n), "ab");
    EXPECT_TRUE(n->epsilon.empty());
    EXPECT_EQ(n->next->match, 1);
  }
  {
    SCOPED_TRACE("ab|c splits and joins");
    regex rex;
    const nfa_node* s = first_node(rex, "ab|c");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->epsilon.size(), 2u);
    const nfa_node* a = s->epsilon[0];
    const nfa_node* c = s->epsilon[1];
    EXPECT_EQ(members(a), "a");
    EXPECT_EQ(members(c), "c");
    const nfa_node* b = a->next;
    EXPECT_EQ(members(b), "b");
    const nfa_node* join = b->next;
    EXPECT_EQ(c->next, join);
    // The join is a bare epsilon node, so the accepting node hangs on it by an epsilon; in a|b
    // above it is the merged node's next.
    EXPECT_FALSE(join->labelled());
    ASSERT_EQ(join->epsilon.size(), 1u);
    EXPECT_EQ(join->epsilon[0]->match, 1);
  }
  {
    SCOPED_TRACE("^|a keeps the anchor apart from the character");
    regex rex;
    const nfa_node* s = first_node(rex, "^|a");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->epsilon.size(), 2u);
    EXPECT_EQ(members(s->epsilon[0]), "^SOL");
    EXPECT_EQ(members(s->epsilon[1]), "a");
    EXPECT_EQ(s->epsilon[0]->next, s->epsilon[1]->next);
  }
  {
    SCOPED_TRACE("a*");
    regex rex;
    const nfa_node* loop = first_node(rex, "a*");
    ASSERT_NE(loop, nullptr);
    // The loop node is entry and exit in one: its first successor goes round again, its second
    // leaves.
    ASSERT_EQ(loop->epsilon.size(), 2u);
    EXPECT_EQ(members(loop->epsilon[0]), "a");
    EXPECT_EQ(loop->epsilon[0]->next, loop);
    EXPECT_EQ(loop->epsilon[1]->match, 1);
  }
  {
    SCOPED_TRACE("a?");
    regex rex;
    const nfa_node* a = first_node(rex, "a?");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->epsilon.size(), 1u);
    // Reading the a and skipping it lead to the same node, and the accepting node comes after
    // that.
    EXPECT_EQ(a->next, a->epsilon[0]);
  }
  {
    SCOPED_TRACE("a+");
    regex rex;
    const nfa_node* a = first_node(rex, "a+");
    ASSERT_NE(a, nullptr);
    const nfa_node* loop = a->next;
    ASSERT_EQ(loop->epsilon.size(), 2u);
    EXPECT_EQ(loop->epsilon[0], a);
    EXPECT_EQ(loop->epsilon[1]->match, 1);
  }
}

TEST(regex_nfa, sol_prefix_modes) {
  struct row {
    int mode;
    std::string text;
    bool prefixed;
  };
  // Mode 1 adds the prefix even before ^a. Mode 2 looks into both branches, so the ^ in the second
  // branch of b|^a is enough to leave the prefix out.
  const row rows[] = {{0, "a", false}, {1, "a", true}, {1, "^a", true}, {2, "a", true}, {2, "^a", false}, {2, "b|^a", false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text + " mode " + std::to_string(r.mode));
    regex_options options;
    options.sol_prefix_mode = r.mode;
    regex rex(options);
    nfa_node* entry = rex.add_regex(r.text, 1);
    ASSERT_NE(entry, nullptr);
    const nfa_node* first = entry->epsilon[0];
    // A prefix node is recognised by next and its first epsilon sharing a target; the ^ node of ^a
    // has no epsilon, so it is not mistaken for one.
    EXPECT_EQ(first->sol == '^' && !first->epsilon.empty() && first->next == first->epsilon[0], r.prefixed);
  }
}

TEST(regex_nfa, expressions_of_a_set_share_the_first_entry_node) {
  regex rex;
  nfa_node* first = rex.add_regex("a", 1);
  nfa_node* second = rex.add_regex("b", 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(rex.nfa_start(), first);
  ASSERT_EQ(first->epsilon.size(), 2u);
  // Position 0 is taken by the first expression's own fragment.
  EXPECT_EQ(first->epsilon[1], second);
  EXPECT_GT(second->number, first->number);

  regex other;
  nfa_node* later = other.add_regex("a", 1);
  EXPECT_GT(later->number, second->number);  // numbers are never reused in a run
}

TEST(regex_nfa, dump_lists_each_node_once) {
  regex rex;
  nfa_node* entry = rex.add_regex("a*|b", 4);
  ASSERT_NE(entry, nullptr);
  // Numbers: a-node, loop N, b-node, join J, split S, accept M, entry E, from a base.
  const int base = entry->number - 6;
  // The exit of a* is the loop node, which already has a successor, so alternation makes a
  // separate J. That gives seven nodes with the entry last, hence entry minus 6 as the base; an
  // action that makes one node more or less shifts these offsets.
  auto n = [base](int k) { return base + k; };
  const std::string expected =
      "NDFA:\n" + strf("Start %5d\n", n(6)) + strf("state %5d on epsilon --> %d \n", n(6), n(4)) +
      strf("state %5d on epsilon --> %d \n", n(4), n(1)) + strf("state %5d on epsilon --> %d \n", n(4), n(2)) +
      strf("state %5d on epsilon --> %d \n", n(1), n(0)) + strf("state %5d on epsilon --> %d \n", n(1), n(3)) +
      strf("state %5d on a --> %d \n", n(0), n(1)) + strf("state %5d on epsilon --> %d MATCH 4\n", n(3), n(5)) +
      strf("state %5d on b --> %d \n", n(2), n(3)) + "\n";
  captured_output out;
  rex.print_nfa();
  EXPECT_EQ(out.text(), expected);
}

TEST(regex_nfa, long_literals_compile_and_dump) {
  regex rex;
  const std::string text(20000, 'q');
  ASSERT_NE(rex.add_regex(text, 1), nullptr);
  captured_output out;
  rex.print_nfa();
  const std::string dump = out.text();
  // The four extra lines are the heading, the Start line, the entry's epsilon line and the closing
  // blank line. The accepting node has no successors and prints no line of its own.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 20000 + 4);
}

}  // namespace
