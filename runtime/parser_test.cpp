// The runtime parser over hand-made table sets: actions, the parse loop with its messages and
// traces, discarded reductions, semantic results, terminal stack, parse tree, table ownership.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/parser.h"
#include "runtime/parser_test_tables.h"

namespace {

// Records every reduction as "red:arg,arg|lookahead".
struct recorder {
  // Entries pile up across parses: a test that reuses one recorder clears this before the next
  // parse.
  std::vector<std::string> calls;
  // Left at 0, no call fails: reductions are numbered from 1, and fail_with is 0 as well.
  int fail_on = 0;      // reduction that fails
  int fail_with = 0;    // its result
  std::string message;  // and its message
  // The returned function captures this, so the recorder has to stay alive and in place for as
  // long as the parser may call it.
  parser_semantic_fn fn() {
    return [this](int red, int argc, const std::string* argv, token_info* const* argt,
                  std::string& error) {
      std::string call = std::to_string(red) + ":";
      for (int i = 0; i < argc; ++i) {
        call += (i ? "," : "") + argv[i];
        // A token's end is the index of its last character, hence the + 1: start 0 and end 2 cover
        // three characters. The argument must equal that slice of the input text.
        EXPECT_EQ(argt[i]->text->substr(argt[i]->start, argt[i]->end - argt[i]->start + 1),
                  argv[i]);
      }
      // argv holds one string more than argc says: argv[argc] is the lookahead's text, empty at
      // the end of input. Reducing "1" before "+" gives "4:1|+".
      calls.push_back(call + "|" + argv[argc]);
      if (red != fail_on) return 0;
      // An empty message leaves the wording to the parser, which then reports "Semantic error" and
      // the number.
      error = message;
      return fail_with;
    };
  }
};

std::string joined(const std::vector<std::string>& calls) {
  std::string s;
  for (const std::string& c : calls) s += (s.empty() ? "" : " ") + c;
  return s;
}

// Calls parse() and not execute(), so the outcome stays in the return value and p.error, and out
// receives just the traces that a test turned on. The stream lives for this call alone, so each
// further parse has to set its own.
int parse_text(parser& p, const std::string& input) {
  std::istringstream in(input);
  p.set_input_stream(in);
  return p.parse();
}

}  // namespace

TEST(parser, get_action_binary_search_and_any) {
  std::ostringstream out;
  parser p(out);
  p.link(expression_tables());
  struct row {
    int state, token, action;
  };
  // State 8 starts with ANY, so it answers -2 even for 99 and T_UNKNOWN, while state 1 answers 0
  // for both. States -1 and 11 lie outside 0..10 and must answer 0 rather than read past the
  // index.
  const row rows[] = {
      {1, E_EXPR, 2},   {1, E_TERM, 3},  {1, E_NUM, 4},       {1, E_OPEN, 5},
      {1, E_COMMENT_TEXT, 10},           {1, E_PLUS, 0},      {1, T_UNKNOWN, 0},
      {1, 99, 0},       {2, T_EOS, -1},  {2, E_PLUS, 6},      {2, E_CLOSE, 0},
      {3, E_CLOSE, -3}, {7, E_PLUS, 6},  {7, E_CLOSE, 9},     {7, T_EOS, 0},
      {8, T_EOS, -2},   {8, 99, -2},     {8, T_UNKNOWN, -2},  {10, E_NUM, -6},
      {0, T_UNKNOWN, 0}, {11, E_NUM, 0}, {-1, E_NUM, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.state) + " on " + std::to_string(r.token));
    EXPECT_EQ(p.get_action(r.state, r.token), r.action);
  }
}

// Both get_action and the scanner are asked once before each relink, so that an answer left over
// from the earlier tables would show up as a wrong value.
TEST(parser, lookups_follow_relinked_tables_and_unordered_runs) {
  std::ostringstream out;
  parser p(out);
  p.link(expression_tables());
  EXPECT_EQ(p.get_action(1, E_NUM), 4);
  parser_tables changed = expression_tables();
  std::vector<int> actions(changed.transition_actions,
                           changed.transition_actions + changed.max_transition_actions);
  // Entry 0 is the terminator of state 0. State 1 follows in token order: expr (7) at 1, term (9)
  // at 2, /number/ (10) at 3. Its shift changes from state 4 to state 5.
  actions[3] = 5;  // state 1 on /number/
  // The edited copy must be kept by the set's storage, because the table holds a bare pointer and
  // the local vector dies with the test.
  changed.transition_actions = changed.owned_storage().keep(actions);
  p.link(changed);
  EXPECT_EQ(p.get_action(1, E_NUM), 5);

  // A run out of order (tables from outside) answers as a binary search over it does.
  lexer_block lexer(1);
  // A negative entry matches at once: x in the start row gives token 8 without a move to another
  // row.
  lexer.on(1, "x", -8);
  parser_tables unordered = lexer_tables(lexer, {"goal", "A", "x"});
  // State 1 lists token 8 before token 7, against the ascending order that a run should have.
  add_transitions(unordered, {{{8, 2}, {7, 3}}, {{T_EOS, -1}}, {{T_EOS, -1}}},
                  {{T_UNKNOWN, 0, 0}, {6, 1, 0}}, {"", "goal ::= A"}, 6);
  p.link(unordered);
  EXPECT_EQ(p.get_action(1, 8), 2);
  // The search meets 8 first, looks for the smaller 7 to its left and finds nothing. The answer is
  // 0, although the run does hold {7, 3}.
  EXPECT_EQ(p.get_action(1, 7), 0);

  // The scanner reads the lexer rows of the tables linked last.
  std::istringstream first("x");
  p.set_input_stream(first);
  EXPECT_EQ(p.get_token(1), 8);
  lexer_block other(1);
  // The same character now matches token 7, so the result of get_token tells which lexer rows were
  // read.
  other.on(1, "x", -7);
  parser_tables relexed = lexer_tables(other, {"goal", "A", "x"});
  add_transitions(relexed, {{{7, 2}}, {{T_EOS, -1}}}, {{T_UNKNOWN, 0, 0}, {6, 1, 0}},
                  {"", "goal ::= A"}, 6);
  p.link(relexed);
  std::istringstream in("x");
  p.set_input_stream(in);
  EXPECT_EQ(p.get_token(1), 7);
}

TEST(parser, accepts_and_calls_semantics_per_reduction) {
  std::ostringstream out;
  recorder rec;
  parser p(out, rec.fn());
  p.link(expression_tables());
  EXPECT_EQ(parse_text(p, "1+(2+3)"), 0);
  // Read "5:(,)|" as production 5 with the terminals "(" and ")" and the end of input as
  // lookahead. Production 3 has no terminals, so nothing stands between its colon and bar. The
  // inner sum is reduced before the outer one.
  EXPECT_EQ(joined(rec.calls), "4:1|+ 3:|+ 4:2|+ 3:|+ 4:3|) 2:+|) 5:(,)| 2:+| 1:|");
  // An index of -1 means an empty terminal stack: the end-of-input entry is gone too.
  EXPECT_EQ(p.tsp, -1);
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(out.str(), "");
  // The object parses further streams.
  rec.calls.clear();
  // The leading newlines produce no token, and nothing of the first parse may leak into this one.
  EXPECT_EQ(parse_text(p, "\n\n42"), 0);
  EXPECT_EQ(joined(rec.calls), "4:42| 3:| 1:|");
}

TEST(parser, discarded_reductions_leave_no_left_hand_side) {
  std::ostringstream out;
  recorder rec;
  parser p(out, rec.fn());
  p.link(expression_tables());
  p.transitions_option(1);
  // One comment stands before the first token and one in the middle of a sum. Production 6 reports
  // each with its own text, and the sum is then reduced as if the comments were absent.
  EXPECT_EQ(parse_text(p, "#c 1+#d 2"), 0);
  EXPECT_EQ(joined(rec.calls), "6:#c|1 4:1|+ 3:|+ 6:#d|2 4:2| 2:+| 1:|");
  EXPECT_NE(out.str().find("state    10 on   10 /number/ _o-> state 6 discard 6: "
                           "comment ::= /#[a-z]*/\n"),
            std::string::npos);
  // After the discard the parser is back in state 6 with the same lookahead. It shifts the number
  // directly, with no transition on a left-hand side in between.
  EXPECT_NE(out.str().find("state     6 on   10 /number/ ---> state 4\n"), std::string::npos);
  EXPECT_EQ(out.str().find("remove_lhs"), std::string::npos);

  // A comment that reduces on the end of input.
  rec.calls.clear();
  // The comment is reduced and reported first. State 6, uncovered again, still needs a term after
  // "+" and has no action on the end of input, so the parse ends with -2.
  EXPECT_EQ(parse_text(p, "1+#x"), -2);
  EXPECT_EQ(joined(rec.calls), "4:1|+ 3:|+ 6:#x|");

  std::ostringstream debug;
  parser q(debug);
  q.link(expression_tables());
  q.Gflag = 2;
  EXPECT_EQ(parse_text(q, "#c 1"), 0);
  // The text shows tsp = 1: at this moment the comment's terminal is still entry 0 and the
  // lookahead "1" is entry 1.
  EXPECT_NE(debug.str().find("parse: remove_lhs: token = 10 /number/, terminal_token[tsp=1] = "
                             "10 /number/\n"),
            std::string::npos);
  EXPECT_EQ(debug.str().find("THEORY PROVEN FALSE"), std::string::npos);
}

// A semantic hook takes the place of the semantic function, with its context, on the quiet
// and the traced parse alike, and its result ends the parse as the function's would.
TEST(parser, semantic_hook_replaces_the_semantic_function) {
  for (const int transitions : {0, 1}) {
    SCOPED_TRACE(transitions);
    std::ostringstream out;
    recorder unused, rec;
    parser p(out, unused.fn());
    p.link(expression_tables());
    p.transitions_option(transitions);
    // The hook receives the address of this object, so it must outlive the parse calls below.
    parser_semantic_fn fn = rec.fn();
    p.semantic_context = &fn;
    // The lambda captures nothing; what it needs arrives through the context pointer, which it
    // casts back to the type stored above.
    p.semantic_call = [](void* context, int red, int argc, const std::string* argv,
                         token_info* const* argt, std::string& error) {
      return (*static_cast<parser_semantic_fn*>(context))(red, argc, argv, argt, error);
    };
    EXPECT_EQ(parse_text(p, "1+(2+3)"), 0);
    EXPECT_EQ(joined(rec.calls), "4:1|+ 3:|+ 4:2|+ 3:|+ 4:3|) 2:+|) 5:(,)| 2:+| 1:|");
    // The function given to the constructor must stay silent while a hook is set, otherwise
    // reductions would be reported twice.
    EXPECT_TRUE(unused.calls.empty());
    rec.calls.clear();
    rec.fail_on = 4;
    rec.fail_with = 5;
    // Production 4 is the first reduction of "1+2", so the parse ends there: one call, and its
    // result 5 comes back unchanged.
    EXPECT_EQ(parse_text(p, "1+2"), 5);
    EXPECT_EQ(p.error, "Semantic error 5");
    EXPECT_EQ(joined(rec.calls), "4:1|+");
  }
}

TEST(parser, semantic_results_end_the_parse) {
  struct row {
    int fail_with;
    std::string message, error;
  };
  // Results of either sign end the parse and are returned as they are. A message set by the
  // function replaces the default text entirely, number included.
  const row rows[] = {
      {7, "", "Semantic error 7"},
      {-9, "", "Semantic error -9"},
      {3, "bad number", "bad number"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.error);
    std::ostringstream out;
    recorder rec;
    rec.fail_on = 4;
    rec.fail_with = r.fail_with;
    rec.message = r.message;
    parser p(out, rec.fn());
    p.link(expression_tables());
    std::istringstream in("1+2");
    EXPECT_EQ(p.execute(in), r.fail_with);
    EXPECT_EQ(p.error, r.error);
    // The result also stays in the parser after execute has returned.
    EXPECT_EQ(p.ret, r.fail_with);
    // The prefix is the default program_name, as the test sets none.
    EXPECT_EQ(out.str(), "\nkelp: " + r.error + "\n");
    EXPECT_EQ(joined(rec.calls), "4:1|+");
  }
}

TEST(parser, syntax_error_messages) {
  // The line number is right-aligned to 8 places and followed by ": ", which makes 10 columns. The
  // marker line needs the same indent for the caret to stand under its token.
  const std::string blank(10, ' ');
  struct row {
    std::string input;
    // 1 leaves out the "found" and "expecting" lines and keeps the message, the input line and the
    // marker.
    int eflag;
    int result;
    std::string error;
  };
  // -2 is a token that the state has no action for, -1 is text that the lexer cannot match.
  // "found" adds the regular expression for /number/, whose printable name differs from it, but
  // not for ")". The last row prints byte 1 as "[01]", so three characters take 1 + 4 + 1 columns
  // and get six carets.
  const row rows[] = {
      {"1+)", 0, -2,
       "Error: Unexpected input token: )\n\n       1: 1+)\n" + blank + "  ^\n\n"
       "    found:  )\nexpecting:  term /number/ ( /#[a-z]*/ \n"},
      {"1 2 3 4\n5", 0, -2,  // the rest of the line is read for the marker
       "Error: Unexpected input token: /number/\n\n       1: 1 2 3 4\n" + blank + "  ^    \n\n"
       "    found:  /number/, regex: /[0-9]+/\nexpecting:  EOS + ) \n"},
      {"", 0, -2,
       "Error: Unexpected input token: EOS\n\n       1: \n" + blank + "^\n\n"
       "    found:  EOS\nexpecting:  expr term /number/ ( /#[a-z]*/ \n"},
      {"(1\n+2\n", 0, -2,
       "Error: Unexpected input token: EOS\n\n       3: \n" + blank + "^\n\n"
       "    found:  EOS\nexpecting:  + ) \n"},
      {"1+)", 1, -2, "Error: Unexpected input token: )\n\n       1: 1+)\n" + blank + "  ^\n\n"},
      {"1+x", 0, -1, "Error: Unrecognised input \"x\"\n\n       1: 1+x\n" + blank + "  ^\n"},
      {"1+\nx\x01y", 0, -1,
       "Error: Unrecognised input \"x\\x01y\"\n\n       2: x[01]y\n" + blank + "^^^^^^\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(parser::escape_whitespace(r.input));
    std::ostringstream out;
    parser p(out);
    p.link(expression_tables());
    p.eflag = r.eflag;
    EXPECT_EQ(parse_text(p, r.input), r.result);
    EXPECT_EQ(p.error, r.error);
    // Through parse() the message is left in p.error for the caller; printing it is the job of
    // execute().
    EXPECT_EQ(out.str(), "");
  }
}

TEST(parser, execute_prints_a_blank_line_first) {
  std::ostringstream out;
  parser p(out);
  p.link(expression_tables());
  p.program_name = "calc";
  std::istringstream good("1+2"), bad("+");
  EXPECT_EQ(p.execute(good), 0);
  EXPECT_EQ(out.str(), "\ncalc: string accepted\n");
  // Empties the stream, so that the next comparison sees the second message alone.
  out.str("");
  EXPECT_EQ(p.execute(bad), -2);
  // The first 40 characters are the blank line and the first message line with its newline: 1 + 6
  // + 32 + 1. The quoted input and the marker that follow are compared in syntax_error_messages.
  EXPECT_EQ(out.str().substr(0, 40), "\ncalc: Error: Unexpected input token: +\n");
}

TEST(parser, transition_and_reduction_traces) {
  std::ostringstream out;
  parser p(out);
  p.link(expression_tables());
  p.transitions_option(1);
  p.rflag = 1;
  p.lflag = 1;
  // Adds the lookahead after " . " to the production text, in the transition lines and the
  // reduction lines alike.
  std::istringstream in("1+2");
  EXPECT_EQ(p.execute(in), 0);
  // For a reduction the state after the arrow is the one uncovered by the pops. Reducing expr +
  // term in state 8 pops 8, 6 and 2 and uncovers 1; the next line then goes from 1 on expr to 2.
  EXPECT_EQ(out.str(),
            "state     1 on   10 /number/ ---> state 4\n"
            "state     4 on    8 + _o-> state 1 reduce 4: term ::= /[0-9]+/ . +\n"
            "   4: term ::= /[0-9]+/ . +\n"
            "state     1 on    9 term ---> state 3\n"
            "state     3 on    8 + _o-> state 1 reduce 3: expr ::= term . +\n"
            "   3: expr ::= term . +\n"
            "state     1 on    7 expr ---> state 2\n"
            "state     2 on    8 + ---> state 6\n"
            "state     6 on   10 /number/ ---> state 4\n"
            "state     4 on    2 EOS _o-> state 6 reduce 4: term ::= /[0-9]+/ . EOS\n"
            "   4: term ::= /[0-9]+/ . EOS\n"
            "state     6 on    9 term ---> state 8\n"
            "state     8 on    2 EOS _o-> state 1 reduce 2: expr ::= expr + term . EOS\n"
            "   2: expr ::= expr + term . EOS\n"
            "state     1 on    7 expr ---> state 2\n"
            "state     2 on    2 EOS _o-> state 1 reduce 1: goal ::= expr . EOS\n"
            "   1: goal ::= expr . EOS\n"
            "\n"
            "kelp: string accepted\n");
}

TEST(parser, reduction_trace_options) {
  struct row {
    int nflag, aflag, sflag;
    std::string output;
  };
  // With nflag set, productions 3 and 1 drop out because they hand over no terminals. In "[12+]"
  // the two operands come before the terminal "+", so the tree text is not in input order.
  const row rows[] = {
      {0, 0, 0,
       "   4: term ::= /[0-9]+/\n   3: expr ::= term\n   4: term ::= /[0-9]+/\n"
       "   2: expr ::= expr + term\n   1: goal ::= expr\n"},
      {1, 0, 0, "   4: term ::= /[0-9]+/\n   4: term ::= /[0-9]+/\n   2: expr ::= expr + term\n"},
      {1, 1, 0,
       "   4: term ::= /[0-9]+/\n      terminals: argv[0] = \"1\"\n"
       "   4: term ::= /[0-9]+/\n      terminals: argv[0] = \"2\"\n"
       "   2: expr ::= expr + term\n      terminals: argv[0] = \"+\"\n"},
      {1, 0, 1,
       "   4: term ::= /[0-9]+/\n      stx.top: 1\n   4: term ::= /[0-9]+/\n      stx.top: 2\n"
       "   2: expr ::= expr + term\n      stx.top: [12+]\n"},
  };
  for (const row& r : rows) {
    std::ostringstream out;
    parser p(out);
    p.link(expression_tables());
    p.rflag = 1;
    p.nflag = r.nflag;
    p.aflag = r.aflag;
    p.sflag = r.sflag;
    // The stx.top lines need the stack of trees, which the parser builds when the parse tree
    // option is on.
    if (r.sflag) p.parse_tree_option(1);
    EXPECT_EQ(parse_text(p, "1+2"), 0);
    std::string output = out.str();
    // The same option prints the finished tree at the end; cut it off to compare the reduction
    // lines alone.
    if (r.sflag) output = output.substr(0, output.find("Parse Tree:"));
    EXPECT_EQ(output, r.output);
  }
}

TEST(parser, arg_str_at_every_detail_level) {
  std::ostringstream out;
  parser p(out);
  p.link(expression_tables());
  // The tab lets the expected strings show that arguments are printed escaped, as \t.
  auto text = std::make_shared<std::string>("a\tb+");
  token_info first(text), second(text);
  first.token = E_NUM;
  first.start = 0;
  // Inclusive, so 0 to 2 covers "a", the tab and "b". The line fields are not set here and print
  // as their initial 1.
  first.end = 2;
  second.token = E_PLUS;
  second.start = second.end = 3;
  token_info* argt[] = {&first, &second};
  // The third string is the lookahead slot. With an argument count of 2 it must not appear in any
  // of the outputs.
  const std::string argv[] = {"a\tb", "+", "lookahead"};
  // Indexed by aflag. Levels 0 and 1 give the same text, 2 adds the token number, 3 its printable
  // name with one argument per line, and 4 a block with both names and the position.
  const std::string expected[] = {
      "argv[0] = \"a\\tb\", argv[1] = \"+\"",
      "argv[0] = \"a\\tb\", argv[1] = \"+\"",
      "{argv[0] = \"a\\tb\", argt[0]->token = 10}, {argv[1] = \"+\", argt[1]->token = 8}",
      "{argv[0] = \"a\\tb\", argt[0]->token = 10, regex_tokens[10] = /number/}\n"
      "{argv[1] = \"+\", argt[1]->token = 8, regex_tokens[8] = +}",
      "\n"
      "      [0] = {\n"
      "          argv[0] = \"a\\tb\"\n"
      "          argt[0] = {\n"
      "              ->token = 10\n"
      "                  string_tokens[10] = /[0-9]+/\n"
      "                   regex_tokens[10] = /number/\n"
      "              ->line_start = 1, ->start = 0, ->line_end = 1, ->end = 2\n"
      "          }\n"
      "      }"
      "\n"
      "      [1] = {\n"
      "          argv[1] = \"+\"\n"
      "          argt[1] = {\n"
      "              ->token = 8\n"
      "                  string_tokens[8] = +\n"
      "                   regex_tokens[8] = +\n"
      "              ->line_start = 1, ->start = 3, ->line_end = 1, ->end = 3\n"
      "          }\n"
      "      }",
  };
  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    p.aflag = level;
    EXPECT_EQ(p.arg_str(2, argv, argt), expected[level]);
    EXPECT_EQ(p.arg_str(0, argv, argt), "");
  }
  // Values above the highest level behave like level 4.
  p.aflag = 7;
  EXPECT_EQ(p.arg_str(2, argv, argt), expected[4]);
}

TEST(parser, reduction_str_with_lookahead) {
  std::ostringstream out;
  parser p(out);
  p.link(expression_tables());
  const std::string plus = "+", none, tab = "\t";
  EXPECT_EQ(p.reduction_str(2, &plus), "expr ::= expr + term");
  p.lflag = 1;
  EXPECT_EQ(p.reduction_str(2, &plus), "expr ::= expr + term . +");
  // An empty lookahead text stands for the end of input and is written EOS, whereas a null pointer
  // means that no lookahead is known and adds nothing.
  EXPECT_EQ(p.reduction_str(2, &none), "expr ::= expr + term . EOS");
  EXPECT_EQ(p.reduction_str(2, &tab), "expr ::= expr + term . \\t");
  EXPECT_EQ(p.reduction_str(2, nullptr), "expr ::= expr + term");
  // An out-of-range production has an empty text, so just the lookahead part remains.
  EXPECT_EQ(p.reduction_str(99, &plus), " . +");
}

TEST(parser, terminal_stack_push_and_pop) {
  std::ostringstream out;
  parser p(out);
  p.link(expression_tables());
  token_info info(std::make_shared<std::string>("xyz"));
  // One token_info is reused for every push, with its token number changed before each call.
  auto push = [&](const std::string& s, int token) {
    info.token = token;
    p.pushterm(s, info);
  };
  push("x", E_GOAL);
  push("y", E_EXPR);
  push("z", E_PLUS);
  p.popterm(2);  // the two entries below the lookahead go
  ASSERT_EQ(p.tsp, 0);
  // The lookahead "z" moves down from index 2 to index 0, and the two slots that it leaves free
  // hold null.
  EXPECT_EQ(p.term_str(0), "{8 + = \"z\"}");
  EXPECT_EQ(p.terminal_token[1], nullptr);
  EXPECT_EQ(p.terminal_token[2], nullptr);
  p.popterm(1);  // a single entry: the stack empties
  EXPECT_EQ(p.tsp, -1);
  EXPECT_EQ(p.terminal_token[0], nullptr);

  // Growing past the reserved entries keeps every entry.
  for (int i = 0; i < 1000; ++i) push(std::to_string(i), E_NUM);
  EXPECT_EQ(p.tsp, 999);
  EXPECT_EQ(p.terminal_stack[500], "500");
  // Of entries 0 to 999 the last is the lookahead. The 998 below it, 1 to 998, are removed, so "0"
  // stays at index 0 and "999" lands at index 1.
  p.popterm(998);
  EXPECT_EQ(p.term_str(1), "{10 /number/ = \"999\"}");
  p.destroy();
  EXPECT_EQ(p.tsp, -1);
  // destroy() must clear every slot, including those above the old top.
  for (const token_info* t : p.terminal_token) EXPECT_EQ(t, nullptr);
  EXPECT_EQ(out.str(), "");
}

TEST(parser, terminal_stack_traces) {
  std::ostringstream out;
  parser p(out);
  p.link(expression_tables());
  token_info info(std::make_shared<std::string>("wxyz"));
  auto push = [&](const std::string& s) {
    info.token = E_EXPR;
    p.pushterm(s, info);
  };
  p.Gflag = 2;
  push("w");
  push("x");
  push("y");
  push("z");
  // The stack holds w, x, y, z. The removal takes x and y, at 3-2 and 3-1, and z comes down to
  // index 1.
  p.popterm(2);
  EXPECT_EQ(out.str(),
            "pushterm: @tsp[0] = {7 expr = \"w\"}\n"
            "pushterm: @tsp[1] = {7 expr = \"x\"}\n"
            "pushterm: @tsp[2] = {7 expr = \"y\"}\n"
            "pushterm: @tsp[3] = {7 expr = \"z\"}\n"
            "popterm: @tsp[3-2 = 1] = {7 expr = \"x\"}\n"
            "popterm: @tsp[3-1 = 2] = {7 expr = \"y\"}\n");
  // A removed entry's text tells what was there.
  EXPECT_EQ(p.terminal_stack[2], "<<DELETED:was:{7 expr = \"y\"}>>");
  EXPECT_EQ(p.term_str(1), "{7 expr = \"z\"}");
  out.str("");
  // Asks for more than the two entries left. The stack is emptied, lookahead included, which the
  // trace marks with "all".
  p.popterm(5);
  EXPECT_EQ(out.str(),
            "popterm: all @tsp[0] = {7 expr = \"w\"}\n"
            "popterm: all @tsp[1] = {7 expr = \"z\"}\n");

  out.str("");
  // From this level each operation draws the whole stack after the change, top entry first, with
  // removed entries on "popterm ==>" lines.
  p.Gflag = 3;
  push("a");
  push("b");
  p.popterm(1);
  p.popterm(3);
  const std::string line = "     ----------------------\n";
  EXPECT_EQ(out.str(),
            "\n" + line + "    | terminal stack: pushterm\n"
            "    | sp>[ 0] = {7 expr = \"a\"}  <== pushterm\n" + line +
            "\n" + line + "    | terminal stack: pushterm\n"
            "    | sp>[ 1] = {7 expr = \"b\"}  <== pushterm\n"
            "    |    [ 0] = {7 expr = \"a\"}\n" + line +
            "\n" + line + "    | terminal stack: popterm(1)\n"
            "    | sp>[ 0] = {7 expr = \"b\"}\n"
            "    |           popterm ==> [ 0] = {7 expr = \"a\"}\n" + line +
            "\n" + line + "    | terminal stack: popterm(3)\n"
            "    |           popterm ==> [ 0] = {7 expr = \"b\"}\n" + line);
  // Every reduction pops its terminals, none included: the stack is shown all the same.
  out.str("");
  p.popterm(0);
  EXPECT_EQ(out.str(), "\n" + line + "    | terminal stack: popterm(0)\n" + line);
}

TEST(parser, parse_tree_forms) {
  struct row {
    std::string input;
    int level;
    std::string output;
  };
  // In "abc" the empty list contributes an empty text and "a" gives "[a]"; "b" and "c" then join
  // inside that bracket, where nesting would give "[[[a]b]c]". Level 2 repeats the tree with one
  // line per nesting depth.
  const row rows[] = {
      // Each merge by the same left-recursive production reuses its bracket.
      {"abc", 1, "Parse Tree:\n[abc]\n\n"},
      {"a", 1, "Parse Tree:\n[a]\n\n"},
      {"", 1, "Parse Tree:\n\n\n"},  // the empty production's text
      {"ab", 2, "Parse Tree:\n[ab]\n\n[ab]\n    \n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.input);
    std::ostringstream out;
    parser p(out);
    p.link(list_tables());
    p.parse_tree_option(r.level);
    EXPECT_EQ(parse_text(p, r.input), 0);
    EXPECT_EQ(out.str(), r.output);
    // Printing uses up the stack, so the next parse starts with no trees.
    EXPECT_TRUE(p.stx.empty());
  }
}

TEST(parser, print_parse_tree_by_levels) {
  std::ostringstream out;
  parser p(out);
  p.parse_tree_option(2);
  p.stx.push("[[ab]c]", 1);
  p.print_parse_tree();
  // The first line leaves four blanks where "[ab]" stood, the second shows it in the same columns,
  // and a blank line of full width closes the picture.
  EXPECT_EQ(out.str(), "Parse Tree:\n[[ab]c]\n\n[    c]\n [ab]  \n       \n");
  out.str("");
  p.parse_tree_option(1);
  // Two entries that were never merged are printed side by side, lowest first, with a space
  // between them.
  p.stx.push("[a]", 1);
  p.stx.push("b", 2);
  p.print_parse_tree();
  EXPECT_EQ(out.str(), "Parse Tree:\n[a] b\n\n");
}

TEST(parser, stx_merge_brackets) {
  std::ostringstream out;
  parser p(out);
  p.stx.push("[ab]", 2);
  p.stx.push("c", 2);
  // The lower entry was built by the same production 2, so its closing bracket is opened up and
  // "c" goes inside.
  p.stx_merge(2, 2);
  ASSERT_EQ(p.stx.size(), 1u);
  EXPECT_EQ(p.stx.text(0), "[abc]");
  p.stx.clear();
  p.stx.push("[ab]", 3);
  p.stx.push("c", 2);
  // Here the lower entry comes from production 3. Its bracket is kept whole and a new one goes
  // around both.
  p.stx_merge(2, 2);
  EXPECT_EQ(p.stx.text(0), "[[ab]c]");
  p.stx.clear();
  p.stx.push("x", 1);
  p.Gflag = 3;
  // Three entries are asked for and one exists. Entries are taken from the top down, so the
  // missing ones end up on the left. The trace shows the stack as it was before the merge.
  p.stx_merge(2, 3);
  EXPECT_EQ(p.stx.text(0), "[<empty?><empty?>x]");
  EXPECT_EQ(p.stx.red(0), 2);
  EXPECT_EQ(out.str(), "stx_merge: red = 2, n = 3, stx = {\"x\", 1} \n");
}

// The stack of trees against a model that keeps each entry's whole text, as the bracketed text
// is defined: random pushes (terminal texts ending in "]" among them), merges of up to four
// entries (more than the stack holds too) and pops.
TEST(parser, parse_tree_stack_against_texts) {
  struct entry {
    std::string s;
    int red;
  };
  // A fixed seed with wrapping 32-bit arithmetic gives the same sequence on every platform, so a
  // reported round and step can be replayed. The upper bits are used because the low bits of such
  // a generator repeat quickly.
  std::uint32_t seed = 12345;
  const auto next = [&](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  // The production number alone does not decide whether a bracket is reused: a leaf that ends in
  // "]" counts as bracketed when its number matches, even without an opening bracket.
  const char* const leaves[] = {"a", "]", "b]", "", "[c"};
  for (int round = 0; round < 200; ++round) {
    parse_tree_stack stx;
    std::vector<entry> model;
    for (int step = 0; step < 60; ++step) {
      const std::uint32_t what = next(10);
      const int red = static_cast<int>(next(3));
      // Half of the steps push, four in ten merge and one in ten pops, so the stack keeps changing
      // size and is sometimes too short for a merge.
      if (what < 5) {
        const std::string leaf = leaves[next(5)];
        stx.push(leaf, red);
        model.push_back({leaf, red});
      } else if (what < 9) {
        // n runs from 0 to 4. A merge of no entries is valid and adds "[]".
        const int n = static_cast<int>(next(5));
        stx.merge(red, n);
        std::string s;
        bool same_bracket = false;
        for (int k = 0; k < n; ++k) {
          same_bracket = false;
          if (model.empty()) {
            s = "<empty?>" + s;
            continue;
          }
          entry e = model.back();
          model.pop_back();
          // Just the last entry taken, the leftmost in the text, can lend its bracket. Its "]" is
          // removed here and put back after the whole text.
          if (k == n - 1 && e.red == red && !e.s.empty() && e.s.back() == ']') {
            e.s.pop_back();
            same_bracket = true;
          }
          s = e.s + s;
        }
        // A reused bracket already has its opening part in s: "[ab]" and "c" give "[abc".
        // Otherwise both ends are added.
        model.push_back({same_bracket ? s + "]" : "[" + s + "]", red});
      } else if (!model.empty()) {
        stx.pop();
        model.pop_back();
      }
      // Checked after every step, not just at the end of a round, so a failure names the operation
      // that caused it.
      ASSERT_EQ(stx.size(), model.size());
      for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(stx.text(i), model[i].s) << "round " << round << ", step " << step << ", entry " << i;
        ASSERT_EQ(stx.red(i), model[i].red);
      }
    }
  }
}

TEST(parser, print_productions) {
  std::ostringstream out;
  parser p(out);
  p.link(list_tables());
  p.print_productions();
  // The table's entry 0 is an empty text and gets no line.
  EXPECT_EQ(out.str(), "goal ::= list\nlist ::= list /[a-c]/\nlist ::= NULL\n");
}

TEST(parser, untrusted_tables_fail_as_internal_errors) {
  struct row {
    int production;
    reduction bad;
  };
  // For the input "1" the state stack holds states 1 and 4, fewer than the five to pop. The
  // terminals scanned are "1" and the end of input, fewer than the four to take.
  const row rows[] = {
      {4, {E_TERM, 5, 1}},  // pops more states than the stack holds
      {4, {E_TERM, 1, 4}},  // takes more terminals than were scanned
  };
  for (const row& r : rows) {
    std::ostringstream out;
    parser_tables tables = expression_tables();
    std::vector<reduction> reductions(tables.reductions, tables.reductions + tables.max_reductions);
    reductions[static_cast<std::size_t>(r.production)] = r.bad;
    tables.reductions = tables.owned_storage().keep(reductions);
    parser p(out);
    p.link(tables);
    // -3 is the result for tables that contradict themselves, apart from -1 and -2, which blame
    // the input.
    EXPECT_EQ(parse_text(p, "1"), -3);
    EXPECT_EQ(p.error.substr(0, 15), "internal error,");
  }
  // An action that names a reduction the table does not have.
  parser_tables tables = expression_tables();
  std::vector<int> actions(tables.transition_actions,
                           tables.transition_actions + tables.max_transition_actions);
  // The grammar's productions end at 6, so reduction 40 lies outside the table.
  actions[3] = -40;  // state 1 on /number/
  tables.transition_actions = tables.owned_storage().keep(actions);
  std::ostringstream out;
  parser p(out);
  p.link(tables);
  EXPECT_EQ(parse_text(p, "1"), -3);

  parser bare(out);  // no tables at all
  EXPECT_NE(parse_text(bare, "1"), 0);
}

TEST(parser, tables_that_loop_without_reading_fail) {
  // Tokens 6 goal, 7 A, 8 x; production 1 is goal ::= A, production 2 varies.
  struct row {
    const char* what;
    std::vector<std::vector<std::pair<int, int>>> runs;
    reduction second;
    const char* input;
  };
  // In the second row x goes to state 2, where the end of input reduces A ::= x back to state 1,
  // and A goes to state 2 again with the stack no higher. In the third the production pops nothing
  // and leaves no left-hand side, so state and lookahead stay the same.
  const row rows[] = {
      {"the stack grows: A ::= NULL goes to state 1 again",
       {{{T_EOS, -2}, {7, 1}}}, {7, 0, 0}, ""},
      {"the stack comes round: A ::= x reduced and gone to again",
       {{{7, 2}, {8, 2}}, {{T_EOS, -2}}}, {7, 1, 0}, "x"},
      {"an empty discarded production", {{{T_EOS, -2}}}, {-7, 0, 0}, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    lexer_block lexer(1);
    lexer.on(1, "x", -8);
    parser_tables tables = lexer_tables(lexer, {"goal", "A", "x"});
    add_transitions(tables, r.runs, {{T_UNKNOWN, 0, 0}, {6, 1, 0}, r.second},
                    {"", "goal ::= A", "A ::= ?"}, 6);
    std::ostringstream out;
    int calls = 0;
    // The function gives up with 99 after 1000 calls. If the parser missed the loop, the test
    // would then fail on the result instead of running on forever.
    parser p(out, [&calls](int, int, const std::string*, token_info* const*, std::string&) {
      return ++calls > 1000 ? 99 : 0;
    });
    p.link(tables);
    EXPECT_EQ(parse_text(p, r.input), -3);
    EXPECT_EQ(p.error.substr(0, 41), "internal error, the tables loop in state ");
    // Caught by the bound that the table sizes give, long before the semantic function's stop.
    EXPECT_LE(calls, 100);
  }
}

TEST(parser, corrupted_tables_and_random_input_end_cleanly) {
  // Random damage to every table of the expression grammar, random input: each parse must
  // end with one of its results (the sanitizer builds check the memory side).
  std::mt19937 random(12345);
  auto pick = [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  };
  const std::string alphabet = "0123456789+()# \n\r!abc";
  for (int round = 0; round < 1000; ++round) {
    parser_tables tables = expression_tables();
    parser_table_storage& storage = tables.owned_storage();
    // Overwrites up to three entries in a copy and keeps it in the set's storage. The limits
    // passed in reach past the useful values on both sides, for example actions from -9 to 13
    // where productions end at 6 and states at 10.
    auto damage = [&](const int* array, int size, int lo, int hi) {
      std::vector<int> copy(array, array + size);
      for (int k = pick(0, 3); k > 0; --k) copy[static_cast<std::size_t>(pick(0, size - 1))] = pick(lo, hi);
      return storage.keep(copy);
    };
    tables.transition_tokens = damage(tables.transition_tokens, tables.max_transition_tokens, -2, 16);
    tables.transition_actions = damage(tables.transition_actions, tables.max_transition_actions, -9, 13);
    tables.transition_state_index =
        damage(tables.transition_state_index, tables.max_transition_state_index, -2, 45);
    std::vector<reduction> reductions(tables.reductions, tables.reductions + tables.max_reductions);
    // About half of the rounds replace one reduction. A negative token turns it into a discarded
    // one, and the counts may be negative or too large.
    if (pick(0, 1)) {
      reduction& r = reductions[static_cast<std::size_t>(pick(0, tables.max_reductions - 1))];
      r = {pick(-16, 16), pick(-1, 4), pick(-1, 3)};
    }
    tables.reductions = storage.keep(reductions);
    tables.regex_lex_state_action = damage(tables.regex_lex_state_action,
                                           tables.regex_lex_max_states * 258, -16, 6);
    tables.regex_lex_state_match =
        damage(tables.regex_lex_state_match, tables.regex_lex_max_states, -3, 16);
    std::string input;
    for (int k = pick(0, 30); k > 0; --k)
      input += alphabet[static_cast<std::size_t>(pick(0, static_cast<int>(alphabet.size()) - 1))];

    std::ostringstream out;
    parser p(out);
    p.link(tables);
    // Trees and traces are switched on so that the code that formats them also works on the
    // damaged tables. Their text is not compared.
    p.parse_tree_option(2);
    p.transitions_option(1);
    p.rflag = p.aflag = p.lflag = 1;
    const int result = parse_text(p, input);
    // No semantic function is set, so the results are 0 for accepted, -1 for unmatched text, -2
    // for a syntax error and -3 for an internal error.
    EXPECT_TRUE(result >= -3 && result <= 0) << result;
  }
}

TEST(parser, context_aware_lexer_follows_the_parser_state) {
  // Row 4 knows only digits; after "+" (state 6) the scanner starts there.
  parser_tables tables = expression_tables();
  lexer_block lexer(4);
  lexer.on(1, "+", -E_PLUS).on(1, "(", -E_OPEN).on(1, ")", -E_CLOSE).on_range(1, '0', '9', 2)
      .on(1, "#", 3);
  // Row 2 is shared by the start rows 1 and 4, so a number is matched the same way wherever its
  // scan began.
  lexer.on_range(2, '0', '9', 2).matches(2, E_NUM);
  lexer.on_range(3, 'a', 'z', 3).matches(3, E_COMMENT_TEXT);
  lexer.on_range(4, '0', '9', 2);
  tables.regex_lex_max_states = lexer.rows;
  tables.regex_lex_state_action = tables.owned_storage().keep(lexer.action);
  tables.regex_lex_state_match = tables.owned_storage().keep(lexer.match);
  tables.context_lex_contexts = 2;
  tables.context_lex_max_states = 11;
  // One entry for each parser state 0 to 10; index 6, the state after "+", holds 4.
  tables.context_lex_state =
      tables.owned_storage().keep(std::vector<int>{1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1});
  std::ostringstream out;
  parser p(out);
  p.link(tables);
  EXPECT_EQ(parse_text(p, "#a 1+22"), 0);
  // The "#" follows "+", where scanning starts in row 4. That row has no entry for it, so the
  // lexer fails with -1 before the parser sees a token.
  EXPECT_EQ(parse_text(p, "1+#c 2"), -1);
  EXPECT_EQ(p.error.substr(0, 33), "Error: Unrecognised input \"#c 2\"\n");
  // With this flag the same input is accepted: the scanner no longer takes its start row from the
  // parser state.
  p.kflag = 1;
  EXPECT_EQ(parse_text(p, "1+#c 2"), 0);
}

TEST(parser, character_and_push_back_debug_traces) {
  std::ostringstream out;
  parser p(out);
  std::istringstream in("ab");
  p.Gflag = 3;
  p.set_input_stream(in);
  p.igetc();
  p.ungets("ab");
  p.igetc();
  // The first igetc reads two characters from the stream, "a" and the one after it. Once "ab" is
  // pushed back, the second igetc is served from there and no new [S:] mark appears.
  EXPECT_EQ(out.str(), "[S:a] [S:b] [ungets: \"ab\", before = \"\", after = \"ab\"] [B:a R:b] ");
}

TEST(parser, link_destroy_and_ownership) {
  std::ostringstream out;
  // Watches the storage without owning it, so it expires as soon as the last table set that shares
  // it lets go.
  std::weak_ptr<parser_table_storage> watch;
  {
    parser p(out);
    {
      const parser_tables loaded = expression_tables();
      watch = loaded.storage;
      p.link(loaded);
    }
    // The local set is gone by now, which leaves the parser's own copy as the owner.
    EXPECT_FALSE(watch.expired());  // the parser keeps the loaded arrays
    EXPECT_NE(p.storage, nullptr);
    EXPECT_EQ(parse_text(p, "1+2"), 0);
    p.destroy();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(p.max_tokens, -1);
    EXPECT_EQ(p.storage, nullptr);
  }

  // Compiled-in tables stay linked through destroy; they are never owned.
  const parser_tables compiled = list_tables();
  parser q(out, nullptr, nullptr, &compiled);
  EXPECT_EQ(q.transition_tokens, compiled.transition_tokens);
  q.destroy();
  // destroy() goes back to the set passed to the constructor rather than to empty tables, so the
  // parser can run again without a link.
  EXPECT_EQ(q.transition_tokens, compiled.transition_tokens);
  q.parse_tree_option(1);
  EXPECT_EQ(parse_text(q, "ab"), 0);
}

TEST(parser, custom_lexical_function) {
  // A lexer that returns the list grammar's items from a fixed list, then EOS.
  std::ostringstream out;
  int calls = 0;
  // A replacement lexer must do two things per call: push the token's text and record on the
  // terminal stack, and return the token number. The parser reads its arguments and lookahead from
  // that stack.
  parser p(out, nullptr, [&calls](parser& self, int state) {
    // The casts give both branches the type int, since the two constants need not share an
    // enumeration type.
    const int token = calls < 2 ? static_cast<int>(L_ITEM) : static_cast<int>(T_EOS);
    EXPECT_GE(state, 1);
    ++calls;
    token_info info(self.text);
    info.token = token;
    self.pushterm(token == T_EOS ? "" : "i", info);
    return token;
  });
  p.link(list_tables());
  p.parse_tree_option(1);
  EXPECT_EQ(parse_text(p, ""), 0);
  // Two items and the end of input make three calls: the empty production is reduced on the first
  // item without asking for another token.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(out.str(), "Parse Tree:\n[ii]\n\n");
}

namespace generated {
// Tables as a generated program compiles them in.
#define TOK_UNKNOWN 0
#define TOK_ERROR 1
#define TOK_EOS 2
#define TOK_ANY 3
#define TOK_goal 6
#define TOK_list 7
#define TOK_item 8
// The table macro expands these names where it is used, so they must be defined before
// compiled_tables. No recover token is among them, and standard_token_recover keeps its -1.
#define STANDARD_TOKEN_ERROR TOK_ERROR
#define STANDARD_TOKEN_EOS TOK_EOS
#define STANDARD_TOKEN_ANY TOK_ANY
#define STANDARD_TOKEN_GOAL TOK_goal
int max_tokens = 9;
// "TOK_UNKNOWN" has 11 characters, plus one for the NUL.
int longest_token_name = 12;
int max_standard_tokens = 4;
int longest_standard_token_name = 21;
int max_transition_tokens = 10;
// Four runs, for states 0 to 3. State 1 reduces the empty list on the end of input or an item and
// goes to 2 on a list; state 2 accepts an item or reduces the goal; state 3 reduces on ANY.
int transition_tokens[] = {TOK_UNKNOWN, TOK_EOS, TOK_list, TOK_item, TOK_UNKNOWN,
                           TOK_EOS,     TOK_item, TOK_UNKNOWN, TOK_ANY, TOK_UNKNOWN};
int max_transition_actions = 10;
int transition_actions[] = {0, -3, 2, -3, 0, -1, 3, 0, -2, 0};
int max_transition_state_index = 5;
// State 1's run is entries 1 to 4 and state 2's is 5 to 7. The final 10 closes state 3's run, so
// three states above 0 need five entries.
int transition_state_index[] = {0, 1, 5, 8, 10};
int max_reductions = 4;
int max_reduction_terminals = 1;
// (The emitter writes records without inner braces; clang's -Wall asks for them.)
reduction reductions[] = {
    {TOK_UNKNOWN, 0, 0}, {TOK_goal, 1, 0}, {TOK_list, 2, 1}, {TOK_list, 0, 0},
};
int max_string_tokens = 9;
int longest_string_token = 8;
const char* string_tokens[] = {"UNKNOWN", "ERROR", "EOS", "ANY", "NULL", "START", "goal", "list", "/[a-c]/"};
int max_regex_tokens = 9;
int longest_regex_token = 8;
const char* regex_tokens[] = {"UNKNOWN", "ERROR", "EOS", "ANY", "NULL", "START", "goal", "list", "item"};
int max_input_tokens = 2;
int longest_input_token_text = 8;
int longest_input_token_name = 9;
token_text input_tokens[] = {
    {"/[a-c]/", TOK_item},
    {NULL, 0},
};
int max_productions = 4;
// "list ::= list /[a-c]/" has 21 characters, plus one for the NUL.
int longest_production = 22;
const char* productions[] = {"", "goal ::= list", "list ::= list /[a-c]/", "list ::= NULL"};
int regex_lex_max_states = 2;
int regex_lex_max_actions = 258;
int regex_lex_chars = 256;
int regex_lex_SOL = 256;
int regex_lex_EOL = 257;
int regex_lex_state_action[2 * 258] = {};
int regex_lex_state_match[] = {TOK_ERROR, 0};
int context_lex_contexts = 0;
int context_lex_max_states = 0;
// With no contexts this is not consulted, but a C++ array needs at least one element.
int context_lex_state[] = {0};

static parser_tables compiled_tables() {
  // Row 1, the start row, begins at 258. Each of the three letters matches the item token at once,
  // so no other row is needed.
  for (int ch = 'a'; ch <= 'c'; ++ch) regex_lex_state_action[258 + ch] = -TOK_item;
  parser_tables t;
  // Copies counts and pointers, not the arrays. The result stays valid after the return because
  // the arrays are globals.
  PARSER_TABLES_FROM_GLOBALS(t);
  return t;
}
}  // namespace generated

TEST(parser, tables_from_generated_globals) {
  const parser_tables compiled = generated::compiled_tables();
  EXPECT_EQ(compiled.storage, nullptr);
  EXPECT_EQ(compiled.standard_token_goal, 6);
  EXPECT_EQ(compiled.input_tokens[1].text, nullptr);
  std::ostringstream out;
  parser p(out, nullptr, nullptr, &compiled);
  p.parse_tree_option(1);
  EXPECT_EQ(parse_text(p, "cab"), 0);
  EXPECT_EQ(out.str(), "Parse Tree:\n[cab]\n\n");
  // Macros ignore namespaces, so TOK_item can be used here. The name comes from regex_tokens;
  // string_tokens has "/[a-c]/" at this number.
  EXPECT_EQ(p.token_name(TOK_item), "item");
}

TEST(parser, multi_megabyte_parse) {
  // About 2.8 MB: one long sum with comments, across many lines.
  std::string input;
  const int terms = 400000;
  input.reserve(static_cast<std::size_t>(terms) * 13);
  // Every 50th number is followed by a comment and a line end, 12 characters, and the others take
  // 7. The text ends in "+", so the "(8)" appended below completes the sum.
  for (int i = 0; i < terms; ++i) input += (i % 50 == 49 ? "123 + #abc\r\n" : "4567 + ");
  input += "(8)";
  std::ostringstream out;
  int reductions = 0;
  long characters = 0;
  parser p(out, [&](int, int argc, const std::string* argv, token_info* const*, std::string&) {
    ++reductions;
    for (int i = 0; i < argc; ++i) characters += static_cast<long>(argv[i].size());
    return 0;
  });
  p.link(expression_tables());
  std::istringstream in(input);
  EXPECT_EQ(p.execute(in), 0);
  EXPECT_EQ(out.str(), "\nkelp: string accepted\n");
  // Each number gives one reduction to term and one to expr. The comments, the bracket and the
  // goal come on top, so the count must be strictly greater.
  EXPECT_GT(reductions, 2 * terms);
  EXPECT_GT(characters, 4L * terms);
  EXPECT_EQ(p.ioline, terms / 50 + 1);
}
