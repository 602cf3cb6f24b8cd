/*
 * Tests that push small grammars through analysis, state construction, LALR merging, action
 * settling and listings, and check the outcome both in the data structures and in the captured
 * output text. The common path is the compiled fixture: its constructor parses a grammar, build()
 * orders it and makes the states, and complete() merges, settles the actions and prints reports.
 * Options have to be set between construction and those calls, since each call reads them when it
 * runs. Two tests leave the fixture aside, one to build productions by hand and one to choose
 * among three ways of making the states.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "automaton/automaton.h"
#include "automaton/test_build.h"
#include "grammar/bnf_reader.h"
#include "grammar/xbnf_parser.h"
#include "support/captured_output.h"
#include "support/list.h"
#include "support/diagnostics.h"

namespace {

// What the command line would tell the stages; each test sets what it needs.
struct run_options {
  // Read by build() and again by complete(), so it has to be set before build() for construction
  // messages to reach the log.
  trace_options trace;
  // complete() overwrites the trace member in its own copy, so a trace set here has no effect.
  merge_options merge;
  // Goes to settle_actions, whereas the flag of the same name in listings goes to report; a test
  // of the input token lists sets both.
  bool input_tokens = false;
  listing_options listings;
};

// A grammar read by the legacy reader, and its automaton.
struct compiled {
  // Only parsing happens here. The automaton stays empty until build(), which leaves room for a
  // test to change options first.
  explicit compiled(const std::string& grammar) : in(grammar), reader(&in, 0, 0) { reader.parse(); }
  // Hands the stages pointers into the reader's own tables, so analysis changes what a test later
  // sees through reader: an unused production, for instance, is gone from its production table.
  // Returns the stage result, 0 on success, and keeps it in result.
  int build() {
    captured_output out;
    result = build_for_test(ordered, a, &reader.tokens(), &reader.productions(), &reader.code_blocks(), options.trace);
    log += out.text();
    return result;
  }
  // Needs a successful build() first. The order matters: merging changes the set of states,
  // actions are settled on the states that remain, and the report prints the settled outcome.
  // Output is appended to log after that of build(), so counts over log cover both phases.
  int complete() {
    captured_output out;
    // A copy, so that the run's trace can be put in without changing the options the test set.
    merge_options merge = options.merge;
    merge.trace = options.trace;
    a.merge_states(merge);
    a.settle_actions(options.input_tokens);
    a.report(options.listings, lexer_summary{});
    log += out.text();
    return 0;
  }
  // Declared before reader, which is constructed with its address; members are initialised in
  // declaration order.
  std::istringstream in;
  xbnf_parser reader;
  // Declared before the automaton, which is constructed from it and gives access to it through
  // grammar().
  ordered_grammar ordered;
  automaton a{ordered};
  run_options options;
  // Stays -1 until build() has run, a value that differs from the results expected in these tests.
  int result = -1;
  std::string log;
};

// Counts occurrences, overlapping ones included, because the search resumes one character after
// each hit: "aa" is found twice in "aaa".
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// All item lines of all states, "number: item line".
std::vector<std::string> item_lines(automaton& a) {
  std::vector<std::string> lines;
  for (state* s : a.states)
    for (std::size_t i = 0; i < a.items_of(s).size(); ++i)
      lines.push_back(std::to_string(s->number) + ":" + a.item_line(*s, i));
  return lines;
}

// Lines of a single state in item order and without the number prefix, so that a test can compare
// the whole state with a literal list.
std::vector<std::string> state_lines(automaton& a, state* s) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < a.items_of(s).size(); ++i) lines.push_back(a.item_line(*s, i));
  return lines;
}

}  // namespace

TEST(automaton_analysis, useless_productions_and_results) {
  // Messages are looked for as substrings, so a row need not list everything that is logged; the
  // warning count checked in the loop covers those left out.
  struct row {
    const char* grammar;
    // Expected build result: 3 when no production is useful, which includes the empty grammar, 4
    // when productions remain but the goal cannot be derived, and 0 otherwise. Warnings alone
    // leave it at 0.
    int result;
    std::vector<std::string> messages;
  };
  const row rows[] = {
      {"a ::= a x\n", 3,
       {"kelp: line 1: Warning: Non-terminating production: a ::= a x\n", "kelp: Error: No useful productions\n"}},
      {"s ::= a s\na ::= x\n", 4,
       {"kelp: line 1: Warning: Non-terminating production: s ::= a s\n",
        "kelp: Error: goal not found or it was dependent on useless productions\n"}},
      {"list ::= list item\nlist ::= item\nitem ::= x\n", 0, {}},
      {"s ::= x\nt ::= y\n", 0, {"kelp: line 2: Warning: Production not used: t ::= y\n"}},
      // s needs d, which never terminates, although a second production of a does
      {"s ::= a d\na ::= y\na ::= a z\nd ::= d\n", 4,
       {"kelp: line 1: Warning: Non-terminating production: s ::= a d\n",
        "kelp: line 4: Warning: Non-terminating production: d ::= d\n"}},
      {"", 3, {"kelp: Error: No useful productions\n"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.grammar);
    compiled c(r.grammar);
    EXPECT_EQ(c.build(), r.result);
    for (const std::string& m : r.messages) EXPECT_NE(c.log.find(m), std::string::npos) << c.log;
    // The counter has to agree with the printed text, so a warning that is printed but not
    // counted, or counted but not printed, fails here.
    EXPECT_EQ(c.ordered.warnings, count_of(c.log, "Warning:"));
  }
}

// With s as the goal nothing uses t, so t ::= y is dropped and one production remains. The token t
// can still be looked up and does not turn into a terminal for lack of a production.
TEST(automaton_analysis, unused_production_is_deleted_but_its_token_stays) {
  compiled c("s ::= x\nt ::= y\n");
  ASSERT_EQ(c.build(), 0);
  EXPECT_EQ(c.reader.productions().productions.count(), 1u);
  token* t = c.reader.tokens().find("t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->terminal, 0u);
}

// Nullability has to travel upwards: a and b are nullable through NULL, and that makes s ::= a b
// nullable. The production of q is not reachable from s, yet the kind of q is still worked out
// from its mix of a terminal and a non-terminal.
TEST(automaton_analysis, nullable_chain_and_kinds) {
  // a ::= NULL and b ::= NULL NULL: nullable through the standard NULL token
  compiled c("s ::= a b\na ::= NULL\nb ::= NULL NULL\nq ::= x s\n");
  ASSERT_EQ(c.build(), 0);
  token_table& t = c.reader.tokens();
  EXPECT_EQ(t.find("s")->nullable, 1u);
  EXPECT_EQ(t.find("a")->nullable, 1u);
  EXPECT_EQ(t.find("b")->nullable, 1u);
  EXPECT_EQ(t.find("x")->nullable, 0u);
  EXPECT_EQ(t.find("s")->kind, 5u);  // pure: non-terminals only
  EXPECT_EQ(t.find("q")->kind, 4u);  // composite
  EXPECT_EQ(t.find("x")->kind, 1u);
  // a ::= NULL . is a completed item in state 1
  bool found = false;
  // The item is complete in the very first state, before any input is read: the dot has already
  // moved past NULL, which is not a symbol to shift.
  for (const item& it : c.a.items_of(c.a.states.get(0)))
    found |= c.a.item_completed(it) && c.a.dotted_item_text(it, false) == "a ::= NULL .";
  EXPECT_TRUE(found);
}

TEST(automaton_analysis, empty_right_hand_side_and_eos_order) {
  // Built by hand: the legacy reader can write neither an empty right-hand side nor the
  // standard EOS token. a ::= x . beside a ::= x . EOS: the earlier item of the pair wins on EOS.
  for (int reduce_first = 0; reduce_first < 2; ++reduce_first) {
    SCOPED_TRACE(reduce_first);
    token_table tt(0);
    production_table pt;
    code_block_list blocks;
    // Appends one production; the first symbol is the left-hand side and the rest the right-hand
    // side. The order of calls is the order of the productions, which is what this test varies.
    auto add = [&](std::vector<token*> symbols) {
      auto p = std::make_unique<production>();
      for (token* t : symbols) p->tokens.append(t);
      p->line = pt.next_id;
      (void)pt.add(p);
    };
    token* s = tt.find_or_create("s", &tt.next_id);
    token* a = tt.find_or_create("a", &tt.next_id);
    token* x = tt.find_or_create("x", &tt.next_id);
    token* e = tt.find_or_create("e", &tt.next_id);
    // No reader has run to choose the goal, so it is marked by hand.
    s->goal = 1;
    add({s, a});
    add({s, e});
    if (reduce_first) add({a, x});
    add({a, x, tt.eos});
    if (!reduce_first) add({a, x});
    // A left-hand side alone is the empty right-hand side, which makes e nullable without the NULL
    // token.
    add({e});
    ordered_grammar grammar;
    automaton au(grammar);
    std::string log;
    {
      captured_output out;
      ASSERT_EQ(build_for_test(grammar, au, &tt, &pt, &blocks), 0);
      log = out.text();
    }
    EXPECT_TRUE(tt.find("e")->nullable);
    EXPECT_EQ(count_of(log, "shift-reduce conflict"), 1) << log;
    int seen = 0;
    // The left-hand side counts as a token, so a count of 2 picks a ::= x and passes over a ::= x
    // EOS, which has 3. Its items have to be live exactly when it was added first.
    for (state* st : au.states)
      for (const item& it : au.items_of(st))
        if (au.item_production(it)->tokens.count() == 2 && au.item_production(it)->lhs() == a) {
          ++seen;
          EXPECT_EQ(it.active(), reduce_first == 1) << log;
        }
    // Guards against passing without having compared a single item.
    EXPECT_GT(seen, 0) << log;
  }
}

// After "if e then s" the token else can either be shifted or end the shorter statement. The shift
// has to win, and the conflict still has to be counted, reported and marked in the states listing.
TEST(automaton_states, dangling_else) {
  compiled c("s ::= if e then s | if e then s else s | x\n");
  c.options.listings.states = true;
  ASSERT_EQ(c.build(), 0);
  ASSERT_EQ(c.complete(), 0);
  EXPECT_GT(c.a.shift_reduce_conflicts, 0);
  // The counter is compared with the reports in the whole log, so complete() must neither repeat a
  // report nor add to the counter silently.
  EXPECT_EQ(c.a.shift_reduce_conflicts, count_of(c.log, "shift-reduce conflict in state"));
  EXPECT_EQ(c.a.reduce_reduce_conflicts, 0);
  // Both items of the conflict carry a question mark; the X stands only on the reduction, which
  // lost.
  EXPECT_NE(c.log.find("    ?X 1. s ::= \"if\" 'e' \"then\" s .  _o->  \"else\"  \n"), std::string::npos) << c.log;
  EXPECT_NE(c.log.find("    ?  2. s ::= \"if\" 'e' \"then\" s . \"else\" s  \n"), std::string::npos) << c.log;
  EXPECT_NE(c.log.find("Automaton is non deterministic\n\n"), std::string::npos);
  // In every state with the conflict a shift on else is live and the reduction on else is not.
  int conflict_states = 0;
  for (state* s : c.a.states) {
    if (s->conflict_free) continue;
    ++conflict_states;
    // Rank 2 goes with a state that has a conflict; a state that reduces by default has rank 0, as
    // the rank test shows.
    EXPECT_EQ(s->lr_rank, 2);
    int live_shifts = 0;
    for (const item& it : c.a.items_of(s)) {
      // For a completed item the cursor token is its lookahead, so this one test selects both the
      // shift on else and the reduction on else.
      if (c.a.item_cursor_token(it)->name != "else") continue;
      if (c.a.item_completed(it)) {
        EXPECT_FALSE(it.active());
      } else {
        live_shifts += it.active();
      }
    }
    // Exactly one shift may stay live, even when several items of the state have the dot before
    // else.
    EXPECT_EQ(live_shifts, 1);
  }
  EXPECT_GT(conflict_states, 0);
}

// Conflicts are reported for each pair of reductions on the same token. Two reductions make one
// pair; three make three, since the second loses once and the third twice: 0 + 1 + 2 = 3.
TEST(automaton_states, reductions_on_one_token) {
  struct row {
    const char* grammar;
    int reports;
  };
  const row rows[] = {
      {"s ::= a x | b x\na ::= y\nb ::= y\n", 1},
      {"s ::= a x | b x | c x\na ::= y\nb ::= y\nc ::= y\n", 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.grammar);
    compiled c(r.grammar);
    ASSERT_EQ(c.build(), 0);
    EXPECT_EQ(count_of(c.log, "reduce-reduce conflict in state"), r.reports) << c.log;
    EXPECT_EQ(c.a.reduce_reduce_conflicts, r.reports);
    // the state after y: only the first of its reductions stays live
    // (the third item loses to both earlier ones)
    int seen = 0;
    for (state* s : c.a.states) {
      if (s->accessing_token->name != "y") continue;
      ++seen;
      const std::vector<item>& items = c.a.items_of(s);
      ASSERT_EQ(items.size(), static_cast<std::size_t>(r.reports == 1 ? 2 : 3));
      for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].active(), i == 0);
        // Item i loses to each of the i items before it, so its count equals its index and only
        // item 0 stays live.
        EXPECT_EQ(s->lost_count(i), static_cast<int>(i));
      }
    }
    // The symbol y leads to a single state, so the checks in the loop ran exactly once.
    EXPECT_EQ(seen, 1);
  }
}

// The closure starts from s ::= . a on EOS and gives both productions of a the lookahead EOS. The
// item a ::= . a x then asks for a followed by x, which adds both again with x. Expanding a ::= .
// a x on x yields only items already present, so the closure ends at five items.
TEST(automaton_states, left_recursion_closure_and_equal_states) {
  compiled c("s ::= a\na ::= a x\na ::= y\n");
  // Has to be set before build(), because the AT.ADD messages checked below are written during
  // construction.
  c.options.trace.debug = 1;
  ASSERT_EQ(c.build(), 0);
  const std::vector<std::string> lines = state_lines(c.a, c.a.states.get(0));
  const std::vector<std::string> expected = {
      "     1. s ::= . a  --->  2  EOS",    "     2. a ::= . a x  --->  2  EOS",
      "     3. a ::= . y  --->  3  EOS",    "     2. a ::= . a x  --->  2  x",
      "     3. a ::= . y  --->  3  x",
  };
  // Order is compared as well as content; items with the same production but different lookaheads
  // are separate entries.
  EXPECT_EQ(lines, expected);
  EXPECT_NE(c.log.find("AT.ADD:state1.goal: state 0. s :: s ::= . a    EOS (new)\n"), std::string::npos) << c.log;
  EXPECT_NE(c.log.find("AT.ADD:follow.shift: state 1. s :: a ::= . a x    x (exists)\n"), std::string::npos);
  // The start state and one state each after a, y and x; the items that differ only in lookahead
  // move on together.
  EXPECT_EQ(c.a.states.count(), 4u);
}

// In the trace the arrow ---> marks a transition to a new state and ===> one to a state that
// already exists. One of each on z shows that the second kernel was recognised instead of
// duplicated.
TEST(automaton_states, same_kernel_reaches_the_same_state) {
  compiled c("s ::= x a | y a\na ::= b\nb ::= z\n");
  c.options.trace.debug = 1;
  ASSERT_EQ(c.build(), 0);
  // b ::= z . with EOS is reached after x and after y: one state, found the second time
  EXPECT_EQ(count_of(c.log, " on z ---> "), 1) << c.log;
  EXPECT_EQ(count_of(c.log, " on z ===> "), 1) << c.log;
  EXPECT_NE(c.log.find("AT.COPY:close: state "), std::string::npos) << "the closure after y copies the memo";
}

TEST(automaton_scopes, scoped_productions) {
  struct row {
    const char* grammar;
    const char* scoped;    // left-hand side of the scoped production
    const char* scope;     // expected scope name, or null when not found
    // Having a scope and being reachable does not imply this: expr::comment has both, although no
    // state holds an item of it.
    bool offered;          // some state holds an item of it
    const char* warning;
  };
  const row rows[] = {
      {"g ::= a b\na ::= x\nb ::= y\ng::c ::= z\n", "g::c", "g", true, nullptr},
      {"g ::= expr\nexpr ::= x\nexpr::comment ::= z\n", "expr::comment", "expr", false, nullptr},
      {"g ::= a\na ::= x\ng::a ::= y\ng::a::c ::= z\n", "g::a::c", "g::a", true, nullptr},
      {"g ::= x\n::x ::= z\n", "::x", nullptr, false, "kelp: line 2: Warning: Scope  not found for: ::x ::= z\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.grammar);
    compiled c(r.grammar);
    ASSERT_EQ(c.build(), 0);
    // Looked up after build(), and by left-hand side name, since unused productions may have been
    // removed from the table by then.
    production* p = nullptr;
    for (production* q : c.reader.productions().productions)
      if (q->lhs()->name == r.scoped) p = q;
    // When the scope is not found the warning is required, while the production itself may be gone
    // or kept; if kept, it must not claim a scope.
    if (!r.scope) {
      EXPECT_NE(c.log.find(r.warning), std::string::npos) << c.log;
      if (p) {
        EXPECT_EQ(p->has_scope, 0u);
      }
      continue;
    }
    ASSERT_NE(p, nullptr) << c.log;
    EXPECT_EQ(p->has_scope, 1u);
    EXPECT_EQ(p->scope->name, r.scope);
    EXPECT_EQ(p->reachable, 1u);
    bool offered = false;
    for (state* s : c.a.states)
      for (const item& it : c.a.items_of(s)) offered |= c.a.item_production(it) == p;
    EXPECT_EQ(offered, r.offered);
  }
}

// A production scoped to the goal can start at any position of the goal's item. Its lookahead is
// whatever may come next there: x before a, y before b, and EOS after b.
TEST(automaton_scopes, goal_scope_is_offered_before_every_symbol) {
  compiled c("g ::= a b\na ::= x\nb ::= y\ng::c ::= z\n");
  ASSERT_EQ(c.build(), 0);
  EXPECT_EQ(c.a.grammar().scope_counter, 2);
  // before a with the lookahead x (FIRST of a); after a, before b, with y
  bool before_a = false, before_b = false;
  for (const std::string& l : item_lines(c.a)) {
    // The two blanks matter: the lookahead column is set off by two, while symbols inside a
    // production are separated by one.
    before_a |= l.find("g::c ::= . z") != std::string::npos && l.find("  x") != std::string::npos;
    before_b |= l.find("g::c ::= . z") != std::string::npos && l.find("  y") != std::string::npos;
  }
  EXPECT_TRUE(before_a);
  EXPECT_TRUE(before_b);
  // ...and at the end of the goal's item, with its lookahead
  bool at_end = false;
  for (const std::string& l : item_lines(c.a))
    at_end |= l.find("g::c ::= . z") != std::string::npos && l.find("  EOS") != std::string::npos;
  EXPECT_TRUE(at_end);
}

// Productions are ordered so that those of the symbols on a right-hand side come first. With b ::=
// a the symbols a and b depend on each other, so no such order exists until the cycle is broken,
// here at b ::= x, which needs no other production.
TEST(automaton_order, bottom_up_with_and_without_cycle) {
  struct row {
    const char* grammar;
    std::vector<std::string> order;
    bool breaks;
  };
  const row rows[] = {
      {"s ::= a\na ::= b\nb ::= x\n", {"b ::= x", "a ::= b", "s ::= a"}, false},
      {"s ::= a\na ::= b\nb ::= a\nb ::= x\n", {"b ::= x", "b ::= a", "a ::= b", "s ::= a"}, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.grammar);
    compiled c(r.grammar);
    // The cycle message and the list of sorted productions are trace output, so without this the
    // checks on the log would find nothing.
    c.options.trace.debug = 1;
    ASSERT_EQ(c.build(), 0);
    std::vector<std::string> order;
    for (production* p : c.a.grammar().ordered_productions) order.push_back(production_text(*p));
    EXPECT_EQ(order, r.order);
    // Compares presence with the expected flag, so the message must also be absent when the
    // grammar has no cycle.
    EXPECT_EQ(c.log.find("automaton::build_sorted_production_lists: breaking cycle using: prod = b ::= x\n") !=
                  std::string::npos,
              r.breaks);
    EXPECT_NE(c.log.find("automaton::build_sorted_production_lists: prod = s ::= a\n"), std::string::npos);
  }
}

TEST(automaton_lalr, merge_shrinks_an_expression_grammar) {
  const char* grammar =
      "e ::= e + t | t\n"
      "t ::= t * f | f\n"
      "f ::= ( e ) | id\n";
  // State count of the same grammar built without merging. It is measured rather than written
  // down, and the merging run must start from the same number.
  int canonical = 0;
  {
    compiled c(grammar);
    ASSERT_EQ(c.build(), 0);
    canonical = static_cast<int>(c.a.states.count());
  }
  compiled c(grammar);
  c.options.merge.level = 1;
  c.options.listings.merged = true;
  ASSERT_EQ(c.build(), 0);
  ASSERT_EQ(c.complete(), 0);
  EXPECT_EQ(c.a.states_before_merge, canonical);
  EXPECT_EQ(c.a.states_after_merge, 12);
  // Each merge removes one state, so the figures must add up: 22 - 10 = 12.
  EXPECT_EQ(c.a.states_before_merge - c.a.merge_count, c.a.states_after_merge);
  EXPECT_NE(c.log.find("kelp: LALR merging states\n"), std::string::npos);
  EXPECT_NE(c.log.find("Parser States:    22 - 10 merged = 12\n"), std::string::npos) << c.log;
  EXPECT_NE(c.log.find("Automaton is LR(1)\n\n"), std::string::npos);
  // numbers without gaps, successors among the remaining states
  int number = 0, successors = 0;
  for (state* s : c.a.states) {
    // Merging leaves holes in the numbering, so the remaining states have to be renumbered from 1
    // in list order.
    EXPECT_EQ(s->number, ++number);
    for (const item& it : c.a.items_of(s))
      if (const state* to = c.a.item_successor(it)) {
        ++successors;
        // A transition that still pointed to a state merged into another would not be found in the
        // list.
        bool present = false;
        for (const state* t : c.a.states) present |= t == to;
        EXPECT_TRUE(present);
      }
  }
  EXPECT_GT(successors, 0);
}

// The state after "a c" reduces x on d and y on e; the one after "b c" reduces y on d and x on e.
// Each is free of conflicts, but they have the same items apart from lookaheads, and their union
// would reduce both x and y on d and on e.
TEST(automaton_lalr, lr1_but_not_lalr1) {
  const char* grammar =
      "s ::= a x d | b y d | a y e | b x e\n"
      "x ::= c\n"
      "y ::= c\n";
  {
    compiled c(grammar);
    ASSERT_EQ(c.build(), 0);
    EXPECT_EQ(c.a.reduce_reduce_conflicts, 0);
  }
  {
    compiled c(grammar);
    // Level 1 merges the two states although this creates conflicts.
    c.options.merge.level = 1;
    c.options.listings.merged = true;
    ASSERT_EQ(c.build(), 0);
    ASSERT_EQ(c.complete(), 0);
    EXPECT_EQ(c.a.merge_count, 1);
    // the merged state would reduce both x ::= c and y ::= c on d and on e: each token is a
    // reduce-reduce conflict, reported for the merged state; one reduction per token stays
    int live_reductions = 0;
    // The merged state holds four completed items, x and y on each of d and e; settling the
    // conflicts leaves one for each token.
    for (state* s : c.a.states)
      if (s->accessing_token->name == "c")
        for (const item& it : c.a.items_of(s)) live_reductions += c.a.item_completed(it) && it.active();
    EXPECT_EQ(live_reductions, 2);
    EXPECT_EQ(c.a.reduce_reduce_conflicts, 2);
    EXPECT_EQ(count_of(c.log, "reduce-reduce conflict in state 6\n"), 2) << c.log;
    EXPECT_NE(c.log.find("Automaton is non deterministic"), std::string::npos) << c.log;
    EXPECT_EQ(c.log.find("PROVED FALSE"), std::string::npos);
  }
  {
    compiled c(grammar);
    // Level 2 gives up a merge that would bring in a conflict and logs it, so the canonical states
    // are kept and the count does not change.
    c.options.merge.level = 2;
    c.options.listings.merged = true;
    ASSERT_EQ(c.build(), 0);
    ASSERT_EQ(c.complete(), 0);
    EXPECT_EQ(c.a.merge_count, 0);
    EXPECT_EQ(count_of(c.log, "automaton::lalr_merge: theory PROVED FALSE : merging state "), 1) << c.log;
    EXPECT_EQ(c.a.states_after_merge, c.a.states_before_merge);
  }
}

// In the state after x the same reduction applies on both lookaheads, so it can be taken without
// looking at the next token: rank 0 and a default reduction.
TEST(automaton_ranks, default_reduction_and_eos_rank) {
  compiled c("s ::= a ; | a )\na ::= x\n");
  c.options.input_tokens = true;
  c.options.listings.input_tokens = true;
  ASSERT_EQ(c.build(), 0);
  ASSERT_EQ(c.complete(), 0);
  // Each alternative is a production of its own, so a ::= x comes third, at index 2; the next
  // check confirms that.
  const production* ax = c.reader.productions().productions.get(2);
  ASSERT_EQ(production_text(*ax), "a ::= x");
  bool seen = false;
  for (state* s : c.a.states)
    if (s->accessing_token->name == "x") {
      // Items can be held in compact form, so a state is expanded before its texts are taken.
      c.a.expand(s);
      seen = true;
      EXPECT_EQ(s->lr_rank, 0);
      // Reductions are stored as the negated production id, which keeps them apart from state
      // numbers, which are positive.
      EXPECT_EQ(s->default_reduction, -static_cast<int>(ax->id));
      EXPECT_EQ(c.a.transition_text(*s), "state " + std::to_string(s->number) + " on ; )  _o->  a ::= x\n");
      // The input token list has an order of its own: here ) comes before ; while the transition
      // text has them the other way round.
      EXPECT_EQ(c.a.input_token_text(*s), ") ;");
    }
  EXPECT_TRUE(seen);
  EXPECT_NE(c.log.find("Automaton is LR(0)\n\n"), std::string::npos) << c.log;
}

// Items that differ only in lookahead share one line, so the reductions on ; and on ) are printed
// once with both tokens. The target -3 is the negated number of the production. This already holds
// after build(), without complete().
TEST(automaton_listings, state_block_groups_lookaheads) {
  compiled c("s ::= a ; | a )\na ::= x\n");
  ASSERT_EQ(c.build(), 0);
  int seen = 0;
  for (state* s : c.a.states)
    if (s->accessing_token->name == "x") {
      ++seen;
      c.a.expand(s);
      EXPECT_EQ(c.a.state_text(*s), " ---- x ---> state " + std::to_string(s->number) +
                                        "\n|        3. a ::= x .  _o->  -3  ; )\n --------------------\n");
    }
  EXPECT_EQ(seen, 1);
}

TEST(automaton_listings, summary_and_listing_order) {
  // -v: every listing
  compiled c("s ::= a b\na ::= x\nb ::= y\n");
  listing_options& l = c.options.listings;
  // The flag in listings only selects output; the one set next makes settle_actions prepare for
  // input tokens too.
  l.goal = l.tokens = l.productions = l.transitions = l.states = l.input_tokens = true;
  c.options.input_tokens = true;
  ASSERT_EQ(c.build(), 0);
  ASSERT_EQ(c.complete(), 0);
  const std::size_t goal = c.log.find("Goal\n\n  Goal is s\n\n");
  const std::size_t toks = c.log.find("Tokens\n\n");
  const std::size_t prods = c.log.find("Productions\n\n");
  const std::size_t trans = c.log.find("Transitions\n\n");
  const std::size_t sts = c.log.find("States\n\n");
  const std::size_t summary = c.log.find("Parser States:    6\n");
  // Without this a missing goal section would surface only as a puzzling order failure.
  ASSERT_NE(goal, std::string::npos);
  EXPECT_LT(goal, toks);
  EXPECT_LT(toks, prods);
  EXPECT_LT(prods, trans);
  EXPECT_LT(trans, sts);
  EXPECT_LT(sts, summary);
  // The input token listing is switched on, but with the states listing also on no separate
  // section may appear.
  EXPECT_EQ(c.log.find("Input Tokens by State"), std::string::npos);
  EXPECT_NE(c.log.find("   6.  goal     not_null  product   pure        plain    s\n"), std::string::npos) << c.log;
  EXPECT_NE(c.log.find("   9.  real     not_null  terminal  input       plain    x\n"), std::string::npos);
  EXPECT_NE(c.log.find("  2. nulls:  0  reachable    terminating      a ::= x\n"), std::string::npos);
  EXPECT_NE(c.log.find("|      y\n --------------------\n"), std::string::npos);
  EXPECT_NE(c.log.find("Shift-Reduce conflicts:  0\nReduce-Reduce conflicts: 0\nWarnings:   0\nErrors:     0\n\n"),
            std::string::npos);
}

// Checks that the specialised item sort gives the same permutation as list_sort, ties included,
// since the order of items decides which side of a conflict wins. The fixed seed makes a failure
// repeatable.
TEST(automaton_sort, item_sort_matches_list_sort) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = random() % 60;
    // At most 8 distinct keys for up to 59 items forces many ties, where two sorts could differ. A
    // length of 0 can occur too.
    const std::uint32_t spread = 1 + random() % 8;
    std::vector<std::uint32_t> keys(n);
    std::vector<item> items(n);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> reference(n);
    for (std::size_t i = 0; i < n; ++i) {
      keys[i] = random() % spread;
      // The original index serves as the item's identity, so after sorting it shows where each
      // item came from.
      items[i].bits = static_cast<std::uint32_t>(i);
      reference[i] = {keys[i], static_cast<std::uint32_t>(i)};
    }
    if (round % 3 == 0)  // presorted runs
      for (std::size_t i = 0; i < n; ++i) reference[i].first = keys[i] = static_cast<std::uint32_t>(i / 5);
    // The counts carry the original index as well, to show that they move together with their
    // items.
    std::vector<item_counts> counts(n);
    for (std::size_t i = 0; i < n; ++i) counts[i].lost_count = static_cast<std::int32_t>(i);
    sort_items_like_list(items, counts, keys);
    // Compares keys only, so the order among equal keys is left to the algorithm and becomes the
    // reference.
    list_sort(reference, [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(items[i].bits, reference[i].second);
      EXPECT_EQ(counts[i].lost_count, static_cast<std::int32_t>(reference[i].second));
    }
  }
}

// Text is taken from an expanded state, the state is compacted, then expanded and printed again.
// Any item, order, mark or target lost in the compact form would show up as a difference.
TEST(automaton_compact, expanding_again_gives_the_same_items) {
  // conflicts (counts), scopes (stray scopes in memo runs), nullable symbols and a merge
  const char* grammar =
      "g ::= s\n"
      "s ::= if e then s | if e then s else s | a b s | x\n"
      "a ::= NULL | y\n"
      "b ::= NULL | z\n"
      "g::c ::= w\n";
  for (const int merge : {0, 1}) {
    SCOPED_TRACE(merge);
    compiled c(grammar);
    c.options.merge.level = merge;
    c.options.listings.merged = merge != 0;
    ASSERT_EQ(c.build(), 0);
    ASSERT_EQ(c.complete(), 0);
    std::vector<std::string> first;
    for (state* s : c.a.states) {
      c.a.expand(s);
      first.push_back(c.a.state_text(*s) + c.a.transition_text(*s));
      // Without this step the second expansion would have nothing to rebuild and the comparison
      // would prove little.
      c.a.compact(s);
    }
    std::vector<std::string> again;
    for (state* s : c.a.states) {
      c.a.expand(s);
      again.push_back(c.a.state_text(*s) + c.a.transition_text(*s));
    }
    EXPECT_EQ(first, again);
    bool compact_seen = false;
    // At least one state must not be pinned; otherwise the two rounds might have compared pinned
    // states only.
    for (state* s : c.a.states) compact_seen |= !s->pinned;
    EXPECT_TRUE(compact_seen);
  }
}

// The table walks read a canonical state's actions from its compact record, as cells; they must
// be the actions live_actions gives, in its order, for canonical and merged states alike (and
// for the direct LALR states): with conflicts (lost shifts and reductions), scopes, nullable
// symbols, and with -c, where the token numbers do not follow the token table's order.
TEST(automaton_compact, action_cells_are_the_live_actions) {
  const char* grammars[] = {
      "g ::= s\n"
      "s ::= if e then s | if e then s else s | a b s | x\n"
      "a ::= NULL | y\n"
      "b ::= NULL | z\n"
      "g::c ::= w\n",
      "e ::= e '+' e | e '*' e | '(' e ')' | '-' e | id\n",
      "s ::= a x d | b y d | a y e | b x e\nx ::= c\ny ::= c\n",
      "s ::= l '=' r | r\nl ::= '*' r | id\nr ::= l\n",
      "g ::= a | a EOS b\na ::= x\n",  // on EOS the earlier reduction wins over the shift
  };
  int cells_seen = 0;
  for (const char* grammar : grammars) {
    for (const int c_option : {0, 1}) {
      for (const int merge : {0, 1, 2}) {  // canonical, merged, direct LALR
        SCOPED_TRACE(std::string(grammar) + " -c " + std::to_string(c_option) + " merge " + std::to_string(merge));
        // Takes up the output of reading and building for this combination and lives until the end
        // of the pass.
        captured_output out;
        bnf_reader_options reading;
        reading.c_option = c_option;
        bnf_reader reader(reading);
        std::istringstream in(grammar);
        ASSERT_EQ(reader.read(in), 0);
        ordered_grammar ordered;
        automaton a(ordered);
        // Only the analysis and ordering are run here, because the states are made below in a way
        // that depends on merge.
        ASSERT_EQ(order_for_test(ordered, &reader.tokens(), &reader.productions(), &reader.code_blocks()), 0);
        merge_options merging;
        // The three passes become level 0 with reference, level 1 with reference, and level 1
        // without it; the last one lets the LALR states be built directly.
        merging.level = merge ? 1 : 0;
        merging.reference = merge != 2;
        listing_options conflict_free_only;
        conflict_free_only.transitions = true;
        // When the direct construction declines, the canonical states are built and then merged as
        // the level asks, so all passes end with a complete set of states.
        if (!a.build_lalr_states(merging, conflict_free_only)) {
          a.build_states({});
          a.merge_states(merging);
        }
        a.settle_actions(false);
        automaton::action_cells cells(a);
        std::vector<automaton::live_action> actions;
        for (const state* s : a.states) {
          a.live_actions(s, actions);
          // The caller supplies the buffers, so they are sized from bound() first; of() returns
          // how many cells it filled, which may be fewer.
          std::vector<std::int32_t> tokens(cells.bound(s)), targets(cells.bound(s));
          ASSERT_GE(tokens.size(), actions.size()) << "state " << s->number;
          const std::size_t n = cells.of(s, tokens.data(), targets.data());
          std::vector<std::pair<int, int>> expected, read;
          // Puts live actions into cell form: the token id, then the target state number for a
          // shift or the negated production id for a reduction. A reduction by production 3
          // becomes -3.
          for (const automaton::live_action& act : actions)
            expected.emplace_back(static_cast<int>(act.on->id),
                                  act.reduce ? -static_cast<int>(act.reduce->id) : act.target->number);
          // The second condition keeps the loop inside the buffers should the returned count
          // exceed the bound, so the test reports a mismatch instead of reading past the end.
          for (std::size_t i = 0; i < n && i < tokens.size(); ++i) read.emplace_back(tokens[i], targets[i]);
          EXPECT_EQ(read, expected) << "state " << s->number;
          cells_seen += static_cast<int>(n);
        }
      }
    }
  }
  // Makes sure the comparisons covered a fair number of cells and were not all between empty
  // lists.
  EXPECT_GT(cells_seen, 200);
}

TEST(automaton_order, sorted_productions_reverse_the_table) {
  // the descending sort with the predicate that holds for equal keys reverses equal keys
  std::vector<std::pair<int, int>> entries;
  for (int i = 0; i < 7; ++i) entries.emplace_back(0, i);
  // With >= two equal entries each count as coming before the other, which std::sort does not
  // allow. The test relies on list_sort accepting it and turning 0..6 into 6..0.
  list_sort(entries, [](const auto& a, const auto& b) { return a.first >= b.first; });
  for (int i = 0; i < 7; ++i) EXPECT_EQ(entries[i].second, 6 - i);
  compiled c("s ::= a\na ::= b\nb ::= x\nb ::= y\n");
  ASSERT_EQ(c.build(), 0);
  std::vector<std::string> order;
  for (production* p : c.a.grammar().sorted_productions) order.push_back(production_text(*p));
  // The same effect on real productions: the result is the grammar read from the last line to the
  // first.
  EXPECT_EQ(order, (std::vector<std::string>{"b ::= y", "b ::= x", "a ::= b", "s ::= a"}));
}
