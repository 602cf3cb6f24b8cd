/*
 * These tests build an automaton from a short grammar text, derive its lexers and check the
 * resulting tables, mostly by running a small scanner over them. The fixture parses the text and
 * prepares the automaton; the context test then fills one lexers object in two steps, ordinary
 * lexer first, and reads the flattened output tables. Expected tokens are looked up by name, so no
 * token number is fixed here.
 */
#include "regex/automaton_lexer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "automaton/test_build.h"
#include "grammar/xbnf_parser.h"

namespace {

// An automaton over a grammar text, built and prepared up to the lexer steps.
struct built_grammar {
  explicit built_grammar(const std::string& text) : in(text), reader(&in, 0, 0) {
    reader.parse();
    // The build's output is captured and dropped; the capture must end here, because GoogleTest
    // allows one stdout capture at a time and a test may start its own.
    testing::internal::CaptureStdout();
    result = build_for_test(grammar, a, &reader.tokens(), &reader.productions(), &reader.code_blocks());
    a.settle_actions(true);
    testing::internal::GetCapturedStdout();
  }
  token* named(const std::string& name) { return reader.tokens().find(name); }

  // Declaration order matters: reader takes the address of in, and a is constructed from grammar.
  std::istringstream in;
  xbnf_parser reader;
  ordered_grammar grammar;
  automaton a{grammar};
  int result = -1;
};

// The token that the block scans from row start over text (bytes only, longest match).
int scan_from(const lexer_block_view& b, int row, const std::string& text) {
  int token = 0;
  for (std::size_t i = 0; row != 0; ++i) {
    // Recorded before the end-of-text check, so that the row reached by the last byte still
    // counts.
    if (b.state_match[row] != 0) token = b.state_match[row];
    if (i >= text.size()) break;
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    const int t = b.state_action[static_cast<std::size_t>(row) * lexer_columns +
                                 static_cast<unsigned char>(text[i])];
    // A negative action completes token -t on this byte, with no further row to enter.
    if (t < 0) return -t;
    row = t;
  }
  return token;
}

const char* let_grammar =
    "statement ::= let name = value\n"
    "name ::= /[a-z]+/\n"
    "value ::= /[0-9]+/ | name\n";

TEST(automaton_lexer, ordinary_lexer_over_the_input_tokens) {
  built_grammar g(let_grammar);
  ASSERT_EQ(g.result, 0);
  automaton_lexers lexers;
  ASSERT_EQ(build_automaton_ordinary_lexer(g.a, {}, lexers), 0);
  // The ordinary lexer takes a registry entry itself, hence the extra one in the context test's
  // final count.
  EXPECT_EQ(lexers.registry.size(), 1);
  EXPECT_EQ(lexers.summary().ordinary_rows, lexers.ordinary.tables().regex_lex_max_states);
  EXPECT_EQ(lexers.summary().contexts, 1);
  EXPECT_EQ(g.a.warnings, 0);
  const output_lexer_tables out = output_lexer_tables_of(lexers);
  EXPECT_EQ(out.context_lex_contexts, 0);
  EXPECT_EQ(out.context_lex_max_states, 0);
  ASSERT_NE(out.context_lex_state, nullptr);
  EXPECT_EQ(out.context_lex_state[0], 0);
  // let is numbered before the identifier, so it wins its own text in the ordinary lexer.
  EXPECT_EQ(scan_from(out.block, 1, "let"), static_cast<int>(g.named("let")->id));
  EXPECT_EQ(scan_from(out.block, 1, "lets"), static_cast<int>(g.named("/[a-z]+/")->id));
}

TEST(automaton_lexer, context_lexers_follow_the_states_input_tokens) {
  built_grammar g(let_grammar);
  ASSERT_EQ(g.result, 0);
  automaton_lexers lexers;
  ASSERT_EQ(build_automaton_ordinary_lexer(g.a, {}, lexers), 0);
  ASSERT_EQ(build_automaton_context_lexers(g.a, {}, lexers), 0);
  const output_lexer_tables out = output_lexer_tables_of(lexers);
  const int n = static_cast<int>(g.a.states.count());
  EXPECT_EQ(out.context_lex_max_states, n + 1);
  EXPECT_EQ(out.context_lex_contexts, lexers.registry.size());
  EXPECT_EQ(lexers.summary().contexts, lexers.registry.size());
  EXPECT_EQ(lexers.summary().combined_rows, out.block.max_states);
  EXPECT_EQ(out.context_lex_state[0], 1);

  const int let = static_cast<int>(g.named("let")->id);
  const int word = static_cast<int>(g.named("/[a-z]+/")->id);
  bool saw_name_state = false;
  for (const state* s : g.a.states) {
    const int entry = out.context_lex_state[s->number];
    // A state without input tokens has no lexer: row 0 and index -1.
    if (s->input_tokens().empty()) {
      EXPECT_EQ(entry, 0) << "state " << s->number;
      EXPECT_EQ(lexers.state_lexer[s->number], -1);
      continue;
    }
    ASSERT_GT(entry, 0) << "state " << s->number;
    EXPECT_EQ(lexers.state_lexer[s->number], lexers.registry.index_of(s->input_signature()));
    // A state's lexer knows only the state's tokens: where only a name may follow, let is a
    // name; in state 1 only let is known.
    if (s->input_signature() == std::to_string(word)) {
      saw_name_state = true;
      EXPECT_EQ(scan_from(out.block, entry, "let"), word);
    }
    if (s->number == 1) {
      EXPECT_EQ(scan_from(out.block, entry, "let"), let);
      EXPECT_EQ(scan_from(out.block, entry, "abc"), 0);
    }
  }
  // Without this flag the name check above could be skipped unnoticed.
  EXPECT_TRUE(saw_name_state);

  // States with equal signatures share one lexer: no two registry entries have one key.
  std::vector<std::string> keys;
  for (const state* s : g.a.states)
    if (!s->input_tokens().empty()) keys.push_back(s->input_signature());
  int distinct = 0;
  // A key counts only at its first occurrence: A, B, A gives 2.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    bool first = true;
    for (std::size_t j = 0; j < i; ++j) first = first && keys[j] != keys[i];
    distinct += first ? 1 : 0;
  }
  EXPECT_EQ(lexers.registry.size(), distinct + 1);
}

TEST(automaton_lexer, a_bad_expression_fails_the_ordinary_build) {
  // The unclosed group passes the grammar build and fails only when the lexer is built.
  built_grammar g("s ::= /(a/ b\n");
  ASSERT_EQ(g.result, 0);
  testing::internal::CaptureStdout();
  automaton_lexers lexers;
  EXPECT_EQ(build_automaton_ordinary_lexer(g.a, {}, lexers), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  // rfind at position 0 tests for a prefix, leaving the rest of the message free.
  EXPECT_EQ(out.rfind("ERROR: regular expression compile error\n\n/(a/\n\n", 0), 0u) << out;
}

}  // namespace
