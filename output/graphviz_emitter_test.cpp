// The Graphviz action walk and sections, and the CUP pattern of a token.
#include "output/graphviz_emitter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "output/cup_emitter.h"
#include "output/table_fixture.h"

namespace {

// State 1 reduces by 1 on EOS and /x+/, by 2 on +, goes to 3 on a and to 2 on expr; state 2 is
// a -y state ({ANY, -3}); state 3 reduces by 3 on EOS and +.
struct walk_fixture : table_fixture {
  // Built from rows, so a test that changes rows has to call make_parser_tables again before the
  // change shows.
  parser_tables tables;
  walk_fixture() {
    // The first two arrays run in parallel. State 1 owns entries 1 to 5 with a terminator at 6,
    // state 2 entry 7, state 3 entries 9 and 10; the last index, 12, is one past the end.
    rows.transition_tokens = {0, 2, 6, 7, 8, 9, 0, 3, 0, 2, 7, 0};
    rows.transition_actions = {0, -1, 3, -2, -1, 2, 0, -3, 0, -3, -3, 0};
    rows.transition_state_index = {0, 1, 7, 9, 12};
    tables = make_parser_tables(rows, tokens);
  }
  // Goes through run rather than calling write directly, because run is what builds the walk. Any
  // pointer other than the reduce writer selects the shift section, so only these two fit here.
  std::string section(void (graphviz_emitter::*write)(std::ostream&, const std::string&) const, int debug) {
    graphviz_emitter g(tables, debug);
    std::ostringstream out;
    const char* name = write == &graphviz_emitter::graphviz_reduce_transitions ? "graphviz_reduce_transitions"
                                                                                 : "graphviz_shift_transitions";
    EXPECT_EQ(g.run(out, name, "", "  "), 0);
    return out.str();
  }
};

}  // namespace

TEST(action_walk, reductions_first_in_token_order_then_shifts_by_target) {
  walk_fixture f;
  const std::vector<action_record> walk = action_walk(f.tables);
  using row = std::tuple<int, int, int>;  // state, token, action
  std::vector<row> got;
  for (const action_record& r : walk) got.emplace_back(r.state, r.token, r.action);
  // Token 7 precedes token 8 although their productions differ, while token 9 precedes token 6
  // because its target state 2 is lower than 3.
  EXPECT_EQ(got, (std::vector<row>{{1, 2, -1}, {1, 7, -2}, {1, 8, -1}, {1, 9, 2}, {1, 6, 3}, {2, 3, -3},
                                   {3, 2, -3}, {3, 7, -3}}));
  EXPECT_EQ(walk[0].trace, "state 1 on EOS _o-> expr ::= a");
  EXPECT_EQ(walk[4].trace, "state 1 on a ---> 3");
}

TEST(action_walk, neighbours_and_group_flags) {
  walk_fixture f;
  const std::vector<action_record> w = action_walk(f.tables);
  // The fatal check stops the test before the fixed indexes below could run past the end.
  ASSERT_EQ(w.size(), 8u);
  // No neighbour: one past the last state (4) for state and action alike.
  EXPECT_EQ(std::make_tuple(w[0].previous_state, w[0].previous_action), std::make_tuple(4, 4));
  EXPECT_EQ(std::make_tuple(w[7].next_state, w[7].next_action), std::make_tuple(4, 4));
  // Record 3 is the goto to state 2; it sits between the last reduction of state 1 and the shift
  // to state 3.
  EXPECT_EQ(std::make_tuple(w[3].previous_state, w[3].previous_action, w[3].next_state, w[3].next_action),
            std::make_tuple(1, -1, 1, 3));
  struct flags {
    bool new_state, group_start, group_end, state_end;
  };
  // Only the last two rows form a group of two records: state 3 reduces by 3 on both tokens, so
  // the group opens on the first and closes on the second.
  const flags want[] = {{true, true, true, false},  {false, true, true, false}, {false, true, true, false},
                        {false, true, true, false}, {false, true, true, true},  {true, true, true, true},
                        {true, true, false, false}, {false, false, true, true}};
  for (std::size_t i = 0; i < w.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(w[i].new_state, want[i].new_state);
    EXPECT_EQ(w[i].group_start, want[i].group_start);  // same action -3 in states 2 and 3: still two groups
    EXPECT_EQ(w[i].group_end, want[i].group_end);
    EXPECT_EQ(w[i].state_end, want[i].state_end);
  }
}

TEST(action_walk, empty_table_set_gives_no_records) {
  // state_count gives 0 unless there is an index with more than two entries, so the walk reads no
  // table.
  const parser_tables none;
  EXPECT_TRUE(action_walk(none).empty());
}

TEST(graphviz_sections, one_dashed_edge_per_group_with_labels_in_token_order) {
  walk_fixture f;
  const std::string text = f.section(&graphviz_emitter::graphviz_reduce_transitions, 0);
  std::vector<std::string> edges;
  std::istringstream lines(text);
  // Cutting at " //" drops the trace but keeps the padding of the edge column, which the expected
  // strings must therefore contain.
  for (std::string line; std::getline(lines, line);) edges.push_back(line.substr(0, line.find(" //")));
  auto edge = [](const char* from, const char* to, const char* label) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "  %8s -> %-8s  [ taillabel = \"%s\" ];", from, to, label);
    std::string s = buffer;
    // 92 is the indent of 2 plus the 90 columns the edge is padded to. The label must be short
    // enough to fit, since the subtraction is unsigned.
    return s + std::string(92 - s.size(), ' ');
  };
  // State 1 has two edges to R1, because the lookahead of production 2 sorts between the two
  // tokens that reduce by 1.
  EXPECT_EQ(edges, (std::vector<std::string>{edge("\"1\"", "\"R1\"", "EOS"), edge("\"1\"", "\"R2\"", "+"),
                                             edge("\"1\"", "\"R1\"", "/number/"), edge("\"2\"", "\"R3\"", "ANY"),
                                             edge("\"3\"", "\"R3\"", "EOS +")}));
  EXPECT_NE(text.find("// state 3 on EOS + _o-> list ::= NULL\n"), std::string::npos);
}

TEST(graphviz_sections, comment_lines_only_with_a_debug_level) {
  walk_fixture f;
  for (auto write : {&graphviz_emitter::graphviz_shift_transitions, &graphviz_emitter::graphviz_reduce_transitions})
    EXPECT_EQ(f.section(write, 0).find("//  from:"), std::string::npos);
  const std::string shifts = f.section(&graphviz_emitter::graphviz_shift_transitions, 1);
  // Offset 0 shows that even the shift section starts with the line of a reduction record, whose
  // missing neighbour reads as 4.
  EXPECT_EQ(shifts.find("  //  from: 4 { 1 1   to: 4 { -1 } -2\n"), 0u);
  // The action is -3 on both sides of the boundary, yet the brace opens a group because the state
  // is new.
  EXPECT_NE(shifts.find("  //  from: 2 { 3 3   to: -3 { -3 -3\n"), std::string::npos);
  EXPECT_NE(shifts.find("  //  from: 3 3 } 4   to: -3 -3 } 4\n"), std::string::npos);
  const std::string reductions = f.section(&graphviz_emitter::graphviz_reduce_transitions, 1);
  EXPECT_NE(reductions.find("  //  from: 1 { 2 } 3   to: 3 { -3 } -3          //state 2 on ANY _o-> list ::= NULL\n"),
            std::string::npos);
}

TEST(graphviz_sections, names_cannot_break_the_graph_syntax) {
  walk_fixture f;
  // Traces take their names from string_tokens and labels from regex_tokens, so the same token is
  // given a different awkward text in each.
  f.rows.string_tokens[7] = "+\n";   // a line feed in a name (comments)
  f.rows.regex_tokens[7] = "\"\\";  // a quote and a backslash in a label
  f.rows.productions[2] = "expr ::= \"x\"";
  f.tables = make_parser_tables(f.rows, f.tokens);
  const std::string text = f.section(&graphviz_emitter::graphviz_reduce_transitions, 1);
  EXPECT_NE(text.find("[ taillabel = \"\\\"\\\\\" ];"), std::string::npos);
  // Quotes stay as they are inside a comment; only the line feed has to be escaped there, or the
  // rest would land on a line of its own.
  EXPECT_NE(text.find("//state 1 on +\\n _o-> expr ::= \"x\"\n"), std::string::npos);
  std::istringstream lines(text);
  // A raw line feed from a name would leave a line without the indent, which this check would
  // catch.
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("  ", 0), 0u) << line;

  graphviz_emitter g(f.tables, 0);
  std::ostringstream out;
  ASSERT_EQ(g.run(out, "graphviz_reductions", "", ""), 0);
  // Here the production text is a label and not a comment, so its quotes must be escaped.
  EXPECT_NE(out.str().find("R2 [ label = \"expr ::= \\\"x\\\"\" ]\n"), std::string::npos);
}

TEST(graphviz_sections, states_reductions_and_unknown_commands) {
  walk_fixture f;
  graphviz_emitter g(f.tables, 0);
  std::ostringstream out;
  ASSERT_EQ(g.run(out, "graphviz_states", "", "\t"), 0);
  EXPECT_EQ(out.str(),
            "\tnode [ shape = doublecircle ];        \"1\"\n"
            "\tnode [ shape = circle ];              \"2\"\n"
            "\tnode [ shape = circle ];              \"3\"\n");
  // Emptying the stream lets the next section be compared on its own.
  out.str("");
  ASSERT_EQ(g.run(out, "graphviz_reductions", "", ""), 0);
  EXPECT_EQ(out.str(),
            "node [ shape = none ];          R1 [ label = \"expr ::= a\" ]\n"
            "node [ shape = none ];          R2 [ label = \"expr ::= expr + a\" ]\n"
            "node [ shape = none ];          R3 [ label = \"list ::= NULL\" ]\n");
  out.str("");
  // A command of another emitter must be refused with 1 and leave the output untouched.
  EXPECT_EQ(g.run(out, "cup_lex", "", ""), 1);
  EXPECT_EQ(out.str(), "");
}

TEST(cup_pattern, plain_names_are_quoted_and_expressions_kept) {
  struct row {
    const char* name;
    bool regex;
    const char* pattern;
  };
  // A plain slash is escaped because it would end the pattern, whereas the expression rows must
  // come back unchanged, backslashes included.
  const row rows[] = {
      {"a+b", false, "/a\\+b/"},      {"x_1Z", false, "/x_1Z/"},       {"/", false, "/\\//"},
      {"a b", false, "/a\\ b/"},      {"\\", false, "/\\\\/"},         {"/[0-9]+/", true, "/[0-9]+/"},
      {"/a\\/b/", true, "/a\\/b/"},
  };
  for (const row& r : rows) {
    token t;
    t.name = r.name;
    t.regex = r.regex;
    EXPECT_EQ(cup_pattern(t), r.pattern) << r.name;
  }
}
