// The direct LALR(1) states (build_lalr_states) against the reference: the canonical states
// and the merge. Everything a later stage reads must be the same; only the order of the items
// inside a merged state may differ, so items are compared as sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "automaton/automaton.h"
#include "automaton/test_build.h"
#include "grammar/bnf_reader.h"
#include "support/captured_output.h"

namespace {

// One grammar through the stages of a -l compile, the direct way when `direct`.
struct lalr_run {
  // listing: the transitions listing goes into the log
  lalr_run(const std::string& grammar, bool direct, bool listing = true) : reader(bnf_reader_options{}) {
    captured_output out;
    std::istringstream in(grammar);
    read = reader.read(in);
    if (read != 0) return;
    if (order_for_test(ordered, &reader.tokens(), &reader.productions(), &reader.code_blocks()) != 0) return;
    merge_options merge;
    merge.level = 1;
    merge.reference = !direct;
    listing_options listings;
    listings.transitions = listing;  // which keeps the route to grammars without conflicts
    listings.input_tokens = listings.merged = true;
    took_direct = a.build_lalr_states(merge, listings);
    if (!took_direct) {
      a.build_states({});
      a.merge_states(merge);
    }
    a.settle_actions(true);
    a.report(listings, lexer_summary{});
    log = out.text();
  }
  bnf_reader reader;
  ordered_grammar ordered;
  automaton a{ordered};
  int read = -1;
  bool took_direct = false;
  std::string log;
};

// production, lookahead (-1 before the end), kernel, successor, clean; item_texts has the dots
using item_key = std::tuple<int, int, bool, int, bool>;

std::vector<item_key> item_set(automaton& a, const state* s) {
  std::vector<item_key> keys;
  for (const item& it : a.items_of(s)) {
    const state* to = a.item_successor(it);
    const token* la = a.item_completed(it) ? a.item_cursor_token(it) : nullptr;
    keys.emplace_back(static_cast<int>(a.item_production(it)->id), la ? static_cast<int>(la->id) : -1, it.kernel(),
                      to ? to->number : 0, it.clean());
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::string item_texts(automaton& a, const state* s) {
  std::vector<std::string> lines;
  const std::vector<item> items = a.items_of(s);
  for (const item& it : items) {
    const state* to = a.item_successor(it);
    lines.push_back(a.dotted_item_text(it, false) + " , " + a.item_cursor_token(it)->name + " -> " +
                    std::to_string(to ? to->number : 0) + (it.kernel() ? " kernel" : ""));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

std::string action_text(const automaton& a, const state* s) {
  std::vector<automaton::live_action> actions;
  a.live_actions(s, actions);
  std::string text;
  for (const automaton::live_action& act : actions)
    text += std::to_string(act.on->id) + (act.reduce ? " reduce " + std::to_string(act.reduce->id)
                                                     : " go " + std::to_string(act.target->number)) + "\n";
  return text;
}

// The lines of a state's transitions text, sorted: the merge of a grammar with conflicts may
// leave one token's items leading to different states, listed in the order of the item sort.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Compares the two runs; direct_expected: whether the direct route must have been taken. A
// grammar whose LALR(1) states have conflicts takes it only without the transitions listing.
void expect_same(const std::string& grammar, bool direct_expected) {
  const bool conflicts = [&] {
    lalr_run probe(grammar, false);
    return probe.a.shift_reduce_conflicts + probe.a.reduce_reduce_conflicts > 0;
  }();
  lalr_run reference(grammar, false, !conflicts), direct(grammar, true, !conflicts);
  ASSERT_EQ(reference.read, 0);
  ASSERT_FALSE(reference.took_direct);
  EXPECT_EQ(direct.took_direct, direct_expected);
  EXPECT_EQ(direct.log, reference.log);
  automaton& r = reference.a;
  automaton& d = direct.a;
  EXPECT_EQ(d.states_before_merge, r.states_before_merge);
  EXPECT_EQ(d.states_after_merge, r.states_after_merge);
  EXPECT_EQ(d.merge_count, r.merge_count);
  EXPECT_EQ(d.shift_reduce_conflicts, r.shift_reduce_conflicts);
  EXPECT_EQ(d.reduce_reduce_conflicts, r.reduce_reduce_conflicts);
  ASSERT_EQ(d.states.count(), r.states.count());
  for (std::size_t i = 0; i < r.states.count(); ++i) {
    const state* rs = r.states.get(static_cast<long long>(i));
    const state* ds = d.states.get(static_cast<long long>(i));
    SCOPED_TRACE("state " + std::to_string(rs->number));
    ASSERT_EQ(ds->number, rs->number);
    EXPECT_EQ(ds->accessing_token->id, rs->accessing_token->id);
    EXPECT_EQ(item_set(d, ds), item_set(r, rs));
    EXPECT_EQ(item_texts(d, ds), item_texts(r, rs));
    EXPECT_EQ(action_text(d, ds), action_text(r, rs));
    if (conflicts)
      EXPECT_EQ(sorted_lines(d.transition_text(*ds)), sorted_lines(r.transition_text(*rs)));
    else
      EXPECT_EQ(d.transition_text(*ds), r.transition_text(*rs));
    EXPECT_EQ(d.input_token_text(*ds), r.input_token_text(*rs));
    EXPECT_EQ(ds->input_signature(), rs->input_signature());
    EXPECT_EQ(ds->lr_rank, rs->lr_rank);
    EXPECT_EQ(ds->eos_lr_rank, rs->eos_lr_rank);
    EXPECT_EQ(ds->default_reduction, rs->default_reduction);
    EXPECT_EQ(ds->conflict_free, rs->conflict_free);
  }
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

// A random grammar: goal s, non-terminals n1.., terminals a..; a chain from s keeps every
// non-terminal reachable and a terminal alternative each one productive; some empty
// right-hand sides and some left recursion.
std::string random_grammar(std::mt19937& rng) {
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int n = 2 + below(6);
  std::vector<std::string> nonterminals{"s"}, terminals;
  for (int i = 1; i < n; ++i) nonterminals.push_back("n" + std::to_string(i));
  for (int i = 0, m = 2 + below(5); i < m; ++i) terminals.push_back(std::string(1, static_cast<char>('a' + i)));
  std::string text;
  for (int i = 0; i < n; ++i) {
    const std::string& lhs = nonterminals[i];
    std::vector<std::string> rhs;
    if (i + 1 < n) rhs.push_back((below(2) ? terminals[below(static_cast<int>(terminals.size()))] + " " : "") +
                                 nonterminals[i + 1]);
    rhs.push_back(terminals[below(static_cast<int>(terminals.size()))]);
    for (int k = below(3); k > 0; --k) {
      std::string alt = below(5) == 0 ? lhs : "";
      for (int w = below(5); w > 0; --w) {
        const int pick = below(static_cast<int>(terminals.size() + nonterminals.size()));
        const std::string& word = pick < static_cast<int>(terminals.size())
                                      ? terminals[pick]
                                      : nonterminals[pick - static_cast<int>(terminals.size())];
        alt += (alt.empty() ? "" : " ") + word;
      }
      if (alt != lhs) rhs.push_back(alt.empty() ? "NULL" : alt);
    }
    std::sort(rhs.begin(), rhs.end());
    rhs.erase(std::unique(rhs.begin(), rhs.end()), rhs.end());
    for (const std::string& alt : rhs) text += lhs + " ::= " + alt + "\n";
  }
  return text;
}

}  // namespace

TEST(lalr_route, small_grammars) {
  struct row {
    const char* grammar;
    bool direct;  // the direct route is taken
  };
  const row rows[] = {
      // left-recursive goal: the start state's closure adds goal items of its own
      {"list ::= list , item | item\nitem ::= word | ( word )\nword ::= /[a-z]+/\n", true},
      // the goal inside a right-hand side as well
      {"list ::= list , item | item\nitem ::= word | ( list )\nword ::= /[a-z]+/\n", true},
      {"s ::= ( s ) | x\n", true},
      {"s ::= s ; t | t\nt ::= x | [ s ] | NULL\n", true},
      // ... where the start state's closure adds a goal item on EOS, whose kernel flag the
      // closure memo may hand to later states
      {"s ::= s n | x | ( s )\nn ::= EOS\n", false},
      {"s ::= s n | x | ( s ) n\nn ::= EOS | NULL\n", false},
      {"calc ::= expr\nexpr ::= expr + term | expr - term | term\nterm ::= term * factor | factor\n"
       "factor ::= - factor | ( expr ) | /[0-9]+/\n",
       true},
      // empty and nullable right-hand sides, reductions on EOS
      {"s ::= a b c\na ::= NULL | x\nb ::= NULL | y a b\nc ::= z | NULL\n", true},
      {"s ::= NULL\n", true},
      {"s ::= s x | NULL\n", true},
      // LR(1) but not LALR(1): the merge makes a reduce-reduce conflict
      {"s ::= a e d | b f d | a f g | b e g\ne ::= c\nf ::= c\n", true},
      // a shift-reduce conflict of its own
      {"e ::= e + e | x\n", true},
      // conflicts in states that some merged states lead to, beside states merged on
      {"s ::= x a y | a z | x b z\na ::= c | a + a\nb ::= c\n", true},
      // scoped productions
      {"g ::= a b\na ::= x\nb ::= y\ng::c ::= z\n", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.grammar);
    expect_same(r.grammar, r.direct);
  }
}

TEST(lalr_route, examples_and_corpus_grammars) {
  const std::string root = KELP_SOURCE_DIR, corpus = root + "/tests/corpus/";
  const std::pair<std::string, bool> files[] = {
      {root + "/examples/calc.bnf", true}, {root + "/examples/json.bnf", true},
      {root + "/examples/list.bnf", true},
      // with conflicts
      {corpus + "statements.bnf", true},     {corpus + "lua.bnf", true},
      {corpus + "sqlite.bnf", true},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.first);
    const std::string text = file_text(f.first);
    ASSERT_FALSE(text.empty()) << "missing";
    expect_same(text, f.second);
  }
}

TEST(lalr_route, random_conflict_free_grammars) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 rng(seed);
    std::string grammar;
    for (int draw = 0; draw < 500 && grammar.empty(); ++draw) {
      std::string text = random_grammar(rng);
      if (lalr_run(text, true).took_direct) grammar = text;
    }
    SCOPED_TRACE(grammar);
    ASSERT_FALSE(grammar.empty()) << "seed " << seed << ": no grammar takes the direct route";
    expect_same(grammar, true);
  }
}

TEST(lalr_route, random_grammars_with_conflicts) {
  int split = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(1000 + seed);
    const std::string grammar = random_grammar(rng);
    SCOPED_TRACE(grammar);
    lalr_run probe(grammar, true, false);
    if (probe.took_direct && probe.a.shift_reduce_conflicts + probe.a.reduce_reduce_conflicts > 0) ++split;
    expect_same(grammar, probe.took_direct);
  }
  EXPECT_GT(split, 0);
}
