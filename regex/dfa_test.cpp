// DFA construction with the line anchors, compression, the lexer table block and the matcher.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "support/captured_output.h"
#include "support/text.h"

namespace {

// A set of expressions numbered 1, 2, ... compiled to a DFA.
struct compiled {
  regex rex;
  explicit compiled(const std::vector<std::string>& expressions) {
    int match = 0;
    for (const std::string& e : expressions) EXPECT_NE(rex.add_regex(e, ++match), nullptr) << e;
    EXPECT_NE(rex.nfa_to_dfa(), nullptr);
  }
  dfa_state* start() const { return rex.dfa_start(); }
  int match(const std::string& text) {
    captured_output quiet;
    return rex.match(text);
  }
};

int count_transitions(const dfa_state* s) {
  int n = 0;
  for (const dfa_state* t : s->transition) n += t != nullptr;
  return n;
}

const dfa_state* on(const dfa_state* s, int symbol) { return s ? s->transition[symbol] : nullptr; }

TEST(regex_dfa, without_anchors_the_start_state_has_no_sol_transition) {
  compiled c({"ab", "[0-9]+"});
  EXPECT_EQ(on(c.start(), regex_sol), nullptr);
  EXPECT_NE(on(c.start(), 'a'), nullptr);
  EXPECT_TRUE(c.start()->start);
  EXPECT_EQ(c.start()->number, 1);
}

TEST(regex_dfa, sol_anchor_gives_a_bypass_pair_at_the_start) {
  compiled c({"^a"});
  const dfa_state* s0 = c.start();
  EXPECT_EQ(on(s0, 'a'), nullptr);
  const dfa_state* s1 = on(s0, regex_sol);
  ASSERT_NE(s1, nullptr);
  ASSERT_NE(on(s1, 'a'), nullptr);
  EXPECT_EQ(on(s1, 'a')->match, 1);
}

TEST(regex_dfa, sol_step_adds_the_anchored_expressions) {
  compiled c({"a", "^b"});
  const dfa_state* s0 = c.start();
  EXPECT_NE(on(s0, 'a'), nullptr);
  EXPECT_EQ(on(s0, 'b'), nullptr);
  const dfa_state* s1 = on(s0, regex_sol);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(on(s1, 'a')->match, 1);
  EXPECT_EQ(on(s1, 'b')->match, 2);
}

TEST(regex_dfa, empty_t0_still_makes_a_pair) {
  compiled c({"\\n^b"});
  const dfa_state* after_line_feed = on(c.start(), '\n');
  ASSERT_NE(after_line_feed, nullptr);
  EXPECT_TRUE(after_line_feed->nodes.empty());
  EXPECT_EQ(after_line_feed->signature(), "");
  EXPECT_EQ(count_transitions(after_line_feed), 1);
  const dfa_state* s1 = on(after_line_feed, regex_sol);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(on(s1, 'b')->match, 1);

  // The state whose only transition is the SOL link has a row, and the line feed leads to it.
  c.rex.dfa_compress();
  c.rex.dfa_stream_format(257);
  const lexer_table_block& t = c.rex.tables();
  const int row = t.action(1, '\n');
  ASSERT_GT(row, 0);
  for (int x = 0; x < regex_symbol_count; ++x) EXPECT_EQ(t.action(row, x) != 0, x == regex_sol) << x;
}

TEST(regex_dfa, eol_step_keeps_what_the_state_could_do) {
  compiled c({"a$", "ab"});
  const dfa_state* after_a = on(c.start(), 'a');
  ASSERT_NE(after_a, nullptr);
  const dfa_state* eol = on(after_a, regex_eol);
  ASSERT_NE(eol, nullptr);
  EXPECT_EQ(eol->match, 1);
  EXPECT_NE(on(eol, 'b'), nullptr);  // the node reading b came along
  int carried = 0;
  for (const nfa_node* n : after_a->nodes) {
    if (n->eol == '$') continue;
    ++carried;
    bool kept = false;
    for (const nfa_node* m : eol->nodes) kept = kept || m == n;
    EXPECT_TRUE(kept) << n->number;
  }
  EXPECT_GT(carried, 0);
  EXPECT_EQ(c.match("a"), 1);
  EXPECT_EQ(c.match("a\nx"), 1);
  EXPECT_EQ(c.match("ab"), 2);
}

TEST(regex_dfa, lowest_match_number_wins) {
  compiled c({"if", "[a-z]+"});
  const dfa_state* s = on(on(c.start(), 'i'), 'f');
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->matches, (std::vector<int>{1, 2}));
  EXPECT_EQ(s->match, 1);
  EXPECT_EQ(on(c.start(), 'i')->match, 2);
}

TEST(regex_dfa, renumbering_puts_states_without_transitions_last) {
  compiled c({"abc|ax", "a[0-9]+"});
  const std::vector<dfa_state*> states = c.rex.reachable_states();
  int highest_with = 0, lowest_without = 1 << 30;
  for (const dfa_state* s : states) {
    if (s->has_transitions) highest_with = std::max(highest_with, s->number);
    else lowest_without = std::min(lowest_without, s->number);
  }
  ASSERT_GT(highest_with, 0);
  ASSERT_LT(lowest_without, 1 << 30);  // states of both kinds exist
  EXPECT_LT(highest_with, lowest_without);
  EXPECT_EQ(c.start()->number, 1);
}

TEST(regex_dfa, duplicate_removal_makes_one_pass) {
  struct row {
    std::string expression;
    std::size_t before, after;
  };
  const row rows[] = {
      {"ax|bx", 4, 3},     // the two x states share their target: merged
      {"axy|bxy", 6, 5},   // the y states merge, which makes the x states equal only later
      {"abc", 4, 4},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.expression);
    compiled c({r.expression});
    EXPECT_EQ(c.rex.reachable_states().size(), r.before);
    c.rex.dfa_compress();
    const std::vector<dfa_state*> states = c.rex.reachable_states();
    EXPECT_EQ(states.size(), r.after);
    for (std::size_t i = 0; i < states.size(); ++i) EXPECT_EQ(states[i]->number, static_cast<int>(i + 1));
  }
}

TEST(regex_dfa, remove_duplicates_redirects_every_reference) {
  // 1 -a-> 2 -x-> 4, 1 -b-> 3 -x-> 5; 4 and 5 accept 1. In walk order 1 2 4 3 5, merging 5
  // into 4 makes 3 equal to 2 only after 2 has had its turn.
  std::vector<dfa_state> s(5);
  for (int i = 0; i < 5; ++i) s[i].number = i + 1;
  s[0].set_transition('a', &s[1]);
  s[0].set_transition('b', &s[2]);
  s[1].set_transition('x', &s[3]);
  s[2].set_transition('x', &s[4]);
  s[3].match = s[4].match = 1;
  std::vector<dfa_state*> list{&s[0], &s[1], &s[3], &s[2], &s[4]};
  dfa_remove_duplicates(list);
  EXPECT_EQ(list, (std::vector<dfa_state*>{&s[0], &s[1], &s[3], &s[2]}));
  EXPECT_EQ(s[2].transition[static_cast<unsigned char>('x')], &s[3]);
}

TEST(regex_dfa, table_block_rows_and_immediate_matches) {
  compiled c({"abc"});
  c.rex.dfa_compress();
  c.rex.dfa_stream_format(257);
  const lexer_table_block& t = c.rex.tables();
  EXPECT_EQ(t.regex_lex_max_states, 4);
  EXPECT_EQ(t.regex_lex_max_actions, 258);
  EXPECT_EQ(t.regex_lex_chars, 256);
  EXPECT_EQ(t.regex_lex_SOL, 256);
  EXPECT_EQ(t.regex_lex_EOL, 257);
  ASSERT_EQ(t.regex_lex_state_action.size(), 4u * 258u);
  std::vector<int> nonzero;
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 258; ++x)
      if (t.action(row, x)) nonzero.push_back(row * 1000 + x);
  EXPECT_EQ(nonzero, (std::vector<int>{1000 + 'a', 2000 + 'b', 3000 + 'c'}));
  EXPECT_EQ(t.action(1, 'a'), 2);
  EXPECT_EQ(t.action(2, 'b'), 3);
  EXPECT_EQ(t.action(3, 'c'), -1);
  EXPECT_EQ(t.regex_lex_state_match, (std::vector<int>{257, 0, 0, 0}));

  // Rebuilding replaces the block.
  c.rex.dfa_stream_format(9);
  EXPECT_EQ(c.rex.tables().regex_lex_state_match[0], 9);
  EXPECT_EQ(c.rex.tables().regex_lex_state_action.size(), 4u * 258u);
}

TEST(regex_dfa, empty_match_shows_in_the_start_row) {
  compiled c({"x", "a*"});
  c.rex.dfa_compress();
  c.rex.dfa_stream_format(1);
  const lexer_table_block& t = c.rex.tables();
  EXPECT_EQ(t.regex_lex_state_match[1], 2);
  EXPECT_EQ(t.action(1, 'x'), -1);
  EXPECT_GT(t.action(1, 'a'), 1);
}

TEST(regex_dfa, matcher_results) {
  struct row {
    std::vector<std::string> expressions;
    std::string text;
    int result;
  };
  const row rows[] = {
      {{"int", "[a-z]+"}, "integrity", 2},  // runs on after int, stops where nothing follows
      {{"int", "[a-z]+"}, "int", 1},
      {{"int", "[a-z]+"}, "int+", 1},
      {{"^ab"}, "ab", 1},                    // SOL is offered before the first character
      {{"b"}, "", 0},
      {{"ab"}, "a\rb", 1},                   // carriage returns are skipped
      {{"[a-z]+"}, "ab\xc8", 0},             // a byte above 127 ends the match with 0
      {{"a\\x00"}, "a", 1},                  // the terminating NUL is a symbol, and the last
      {{"a\\x00b"}, "a", 0},
      {{"a\\n^b"}, "a\nb", 1},
      {{"a$"}, "a", 1},
      {{"x(^|a)"}, "xa", 1},                 // an anchor beside a character alternative
      {{"a|$", "b"}, "a", 1},
      {{"a|$", "b"}, "b", 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    compiled c(r.expressions);
    c.rex.dfa_compress();
    EXPECT_EQ(c.match(r.text), r.result);
  }
  regex empty;
  EXPECT_EQ(empty.nfa_to_dfa(), nullptr);
  EXPECT_EQ(empty.match("a"), -1);
  EXPECT_EQ(empty.dfa_compress(), nullptr);
}

TEST(regex_dfa, matcher_trace_and_dump) {
  compiled c({"ab"});
  captured_output out;
  c.rex.print_dfa();
  EXPECT_EQ(c.rex.match("ab"), 1);
  EXPECT_EQ(out.text(),
            "\nDFA:\nStart     1\nState     1 on a --> 2\nState     2 on b --> 3 MATCH 1\n\n"
            "match: s:001 m:000 c = '\\x00'\n"
            "match: s:002 m:000 c = 'a'\n"
            "match: s:003 m:001 c = 'b'\n");
}

TEST(regex_dfa, long_literals_build_without_deep_recursion) {
  const std::string text(30000, 'z');
  compiled c({text});
  c.rex.dfa_compress();
  c.rex.dfa_stream_format(257);
  EXPECT_EQ(c.rex.tables().regex_lex_max_states, 30001);
  EXPECT_EQ(c.match(text), 1);
}

}  // namespace

// An anchor inside and after a loop needs the pair (0.1, SOL 0.1.3) and the pair (0.1, SOL
// 0.1.3.(5:1)) in turn; each must be built once and then found again, or the construction
// alternates between them for ever.
TEST(regex_dfa, anchors_around_a_loop_reuse_their_bypass_pairs) {
  for (const std::vector<std::string>& expressions :
       std::vector<std::vector<std::string>>{{"a*^a^"}, {".*^a^"}, {"(a^)*b", "a*^a^"}}) {
    compiled c(expressions);
    ASSERT_NE(c.start(), nullptr);
    EXPECT_LE(c.rex.reachable_states().size(), 16u) << expressions.front();
  }
  compiled c({"a*^a^"});
  const dfa_state* s = on(on(on(c.start(), regex_sol), 'a'), regex_sol);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->match, 1);
}

// A DFA over some of a set's expressions is the one a set of only those would build: same
// tables, same match lists in walk order. The cases cover the set's first expression (whose
// entry also leads to all the others), anchors that make bypass pairs, and EOL steps.
TEST(regex_dfa, a_dfa_over_chosen_expressions_equals_a_set_of_only_those) {
  const std::vector<std::string> all = {"if", "[a-z]+", "\\n^b", "a*^a^", "x$", "[0-9]+(\\.[0-9]*)?", "^#.*$"};
  regex source;
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_NE(source.add_regex(all[i], static_cast<int>(i + 1)), nullptr);
  auto table_of = [](regex& r) {
    std::vector<std::vector<int>> lists;
    for (const dfa_state* s : r.reachable_states()) lists.push_back(s->matches);
    r.dfa_compress();
    r.dfa_stream_format(99);
    return std::make_pair(lists, std::make_pair(r.tables().regex_lex_state_action, r.tables().regex_lex_state_match));
  };
  for (const std::vector<int>& chosen : std::vector<std::vector<int>>{
           {1, 2}, {2, 1}, {1}, {3, 4}, {2, 5, 7}, {6}, {1, 2, 3, 4, 5, 6, 7}, {7, 3, 1}}) {
    regex alone;
    for (const int m : chosen) ASSERT_NE(alone.add_regex(all[static_cast<std::size_t>(m - 1)], m), nullptr);
    ASSERT_NE(alone.nfa_to_dfa(), nullptr);
    regex over;
    ASSERT_TRUE(over.nfa_to_dfa_over(source, chosen));
    ASSERT_NE(over.dfa_start(), nullptr);
    EXPECT_EQ(table_of(over), table_of(alone)) << chosen.size() << " from " << chosen.front();
  }
  regex over;
  EXPECT_FALSE(over.nfa_to_dfa_over(source, {1, 8}));  // no expression 8
  EXPECT_FALSE(over.nfa_to_dfa_over(source, {2, 2}));  // twice
  EXPECT_TRUE(over.nfa_to_dfa_over(source, {}));
  EXPECT_EQ(over.dfa_start(), nullptr);
}

// The block by runs has the runs that packing the full block gives, row for row.
TEST(regex_dfa, table_block_by_runs_is_the_packed_full_block) {
  for (const std::vector<std::string>& expressions : std::vector<std::vector<std::string>>{
           {"abc"}, {"if", "[a-z]+", "[0-9]+"}, {"\\n^b", "x$", "a*^a^"}, {"[^a]", "."}, {"[\\x00-\\xFF]x"}}) {
    compiled c(expressions);
    c.rex.dfa_compress();
    c.rex.dfa_stream_format(99);
    const lexer_table_block& t = c.rex.tables();
    const packed_lexer_block full = packed_lexer_block::of(
        {t.regex_lex_max_states, t.regex_lex_state_action.data(), t.regex_lex_state_match.data()});
    packed_lexer_block runs;
    c.rex.dfa_stream_packed(99, runs);
    EXPECT_EQ(runs.max_states, full.max_states) << expressions.front();
    EXPECT_EQ(runs.state_match, full.state_match) << expressions.front();
    EXPECT_EQ(runs.row_runs, full.row_runs) << expressions.front();
    ASSERT_EQ(runs.runs.size(), full.runs.size()) << expressions.front();
    for (std::size_t i = 0; i < runs.runs.size(); ++i) {
      EXPECT_EQ(runs.runs[i].column, full.runs[i].column) << expressions.front() << " " << i;
      EXPECT_EQ(runs.runs[i].value, full.runs[i].value) << expressions.front() << " " << i;
    }
  }
}
