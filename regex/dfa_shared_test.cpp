// The shared construction against a construction of its own per choice of expressions: the
// same table block, the same match records, the same limit.
#include "regex/dfa_shared.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/diagnostics.h"

namespace {

struct built {
  packed_lexer_block block;
  std::vector<dfa_match_record> records;
};

// The block and records as nfa_to_dfa_over, dfa_compress and dfa_stream_packed give them.
built one_by_one(const regex& source, const std::vector<int>& chosen) {
  regex over(source.options());
  EXPECT_TRUE(over.nfa_to_dfa_over(source, chosen));
  built b;
  for (const dfa_state* s : over.reachable_states()) b.records.push_back({s->match, s->matches});
  over.dfa_compress();
  over.dfa_stream_packed(99, b.block);
  return b;
}

void expect_same(const built& shared, const built& alone, const std::string& what) {
  EXPECT_EQ(shared.block.max_states, alone.block.max_states) << what;
  EXPECT_EQ(shared.block.state_match, alone.block.state_match) << what;
  EXPECT_EQ(shared.block.row_runs, alone.block.row_runs) << what;
  ASSERT_EQ(shared.block.runs.size(), alone.block.runs.size()) << what;
  for (std::size_t i = 0; i < shared.block.runs.size(); ++i) {
    EXPECT_EQ(shared.block.runs[i].column, alone.block.runs[i].column) << what << " run " << i;
    EXPECT_EQ(shared.block.runs[i].value, alone.block.runs[i].value) << what << " run " << i;
  }
  ASSERT_EQ(shared.records.size(), alone.records.size()) << what;
  for (std::size_t i = 0; i < shared.records.size(); ++i) {
    EXPECT_EQ(shared.records[i].match, alone.records[i].match) << what << " state " << i;
    EXPECT_EQ(shared.records[i].matches, alone.records[i].matches) << what << " state " << i;
  }
}

std::string name_of(const std::vector<int>& chosen) {
  std::string s;
  for (const int m : chosen) s += (s.empty() ? "" : ",") + std::to_string(m);
  return s;
}

// One source, many choices built in a row by one builder (so later builds reuse the sets of
// earlier ones), each compared with a construction of its own.
TEST(shared_dfa_builder, every_choice_gives_the_block_of_its_own_construction) {
  struct source_case {
    std::vector<std::string> expressions;
    std::vector<std::vector<int>> choices;
  };
  const std::vector<source_case> cases = {
      // Keywords sharing prefixes, an identifier that takes them all, numbers.
      {{"if", "ifdef", "in", "int", "[a-z]+", "[0-9]+(\\.[0-9]*)?", "=", "==", "=>"},
       {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2}, {2, 1}, {5, 1}, {3, 4, 9}, {6}, {7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {4}}},
      // Equal states from the start ((a|c)b: after a and after c) and merges that only
      // redirections make possible (the chains behind xa|ya and xb|yb).
      {{"(a|c)bd", "(xa|ya)q", "(xb|yb)q", "(a|c)(e|f)g", "abd"},
       {{1}, {2, 3}, {1, 4}, {1, 2, 3, 4, 5}, {5, 1}, {4}}},
      // EOL anchors: the EOL step keeps everything the state could do.
      {{"a$", "ab", "[a-c]+$", "x$?y"}, {{1, 2}, {1, 3}, {3, 4}, {1, 2, 3, 4}, {4}}},
      // A match of the empty string, classes with bytes spread over the range.
      {{"x*", "[^a]", ".", "[\\x00-\\xFF]x", "a"}, {{1}, {2, 3}, {1, 4, 5}, {5, 2}, {1, 2, 3, 4, 5}}},
  };
  for (const source_case& c : cases) {
    regex source;
    for (std::size_t i = 0; i < c.expressions.size(); ++i)
      ASSERT_NE(source.add_regex(c.expressions[i], static_cast<int>(i + 1)), nullptr) << c.expressions[i];
    shared_dfa_builder shared(source);
    ASSERT_TRUE(shared.usable()) << c.expressions.front();
    for (const std::vector<int>& chosen : c.choices) {
      const std::string what = c.expressions.front() + " choosing " + name_of(chosen);
      built b;
      ASSERT_TRUE(shared.build(chosen, 99, b.block)) << what;
      shared.records(b.records);
      expect_same(b, one_by_one(source, chosen), what);
      bool all_win = true;
      for (const int m : chosen) {
        bool wins = false;
        for (const dfa_match_record& r : b.records) wins = wins || r.match == m;
        all_win = all_win && wins;
      }
      EXPECT_EQ(shared.every_match_wins(chosen), all_win) << what;
    }
  }
}

TEST(shared_dfa_builder, refuses_what_a_construction_over_the_set_refuses) {
  regex source;
  ASSERT_NE(source.add_regex("a", 1), nullptr);
  ASSERT_NE(source.add_regex("b", 2), nullptr);
  shared_dfa_builder shared(source);
  packed_lexer_block block;
  EXPECT_FALSE(shared.build({1, 3}, 99, block));  // no expression 3
  EXPECT_FALSE(shared.build({2, 2}, 99, block));  // twice
  ASSERT_TRUE(shared.build({}, 99, block));       // no DFA: only the dummy row
  EXPECT_EQ(block.max_states, 1);
  EXPECT_EQ(block.state_match, std::vector<int>{99});
}

TEST(shared_dfa_builder, is_not_used_with_sol_anchors_or_traces) {
  regex anchored;
  ASSERT_NE(anchored.add_regex("a", 1), nullptr);
  ASSERT_NE(anchored.add_regex("^b", 2), nullptr);
  EXPECT_FALSE(shared_dfa_builder(anchored).usable());
  regex_options traced;
  traced.debug_level = 1;
  regex plain(traced);
  ASSERT_NE(plain.add_regex("a", 1), nullptr);
  EXPECT_FALSE(shared_dfa_builder(plain).usable());
}

TEST(shared_dfa_builder, leaves_a_dfa_beyond_the_limit_to_the_construction_and_its_message) {
  regex_options small;
  small.max_states = 4;  // "abc" needs four states and the second start
  regex source(small);
  ASSERT_NE(source.add_regex("abc", 1), nullptr);
  ASSERT_NE(source.add_regex("ab", 2), nullptr);
  shared_dfa_builder shared(source);
  packed_lexer_block block;
  for (const std::vector<int>& chosen : std::vector<std::vector<int>>{{1}, {2, 1}}) {
    EXPECT_FALSE(shared.build(chosen, 99, block)) << name_of(chosen);
    regex over(small);
    EXPECT_THROW(over.nfa_to_dfa_over(source, chosen), app_exception) << name_of(chosen);
  }
  // Within the limit it builds, also after a walk it gave up.
  ASSERT_TRUE(shared.build({2}, 99, block));
  built b;
  b.block = block;
  shared.records(b.records);
  expect_same(b, one_by_one(source, {2}), "ab");
}

}  // namespace
