/*
 * Checks lexer generation end to end: small hand-made token sets are compiled into table blocks,
 * and the tests walk those tables row by row, so that both the winning tokens and the table layout
 * are covered. The context tests put an ordinary lexer into a registry first, then build lexers
 * for parser states against the same registry; one of them also merges the blocks and scans from
 * each state's start row. Tests that expect a warning or an error report capture standard output
 * around the build.
 */
#include "regex/lexer_gen.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

// A token set made by hand: names in order, numbered from 1; "/.../" names are expressions.
class token_set {
 public:
  token_set(std::initializer_list<const char*> names) {
    std::uint32_t id = 1;
    for (const char* name : names) {
      token* t = create_token(id++, name, false, true);
      const std::string n = name;
      // A lone "/" is too short to count and stays plain, while "//" counts as an expression with
      // nothing between its slashes.
      t->regex = n.size() >= 2 && n.front() == '/' && n.back() == '/';
      owned_.append(t);
      refs.append(t);
    }
  }
  // The index starts at 0 but ids start at 1, so tokens[1] is token 2.
  token* operator[](std::size_t i) const { return refs.get(static_cast<long long>(i)); }
  token_refs refs;

 private:
  list<token, ownership::owns_items> owned_;
};

// Longest-match scan of text from position 0 over a table block (bytes only, no anchors):
// the token of the longest match and its length, or {0, 0}.
std::pair<int, std::size_t> longest_match(const lexer_block_view& b, const std::string& text) {
  // Scanning starts at row 1. Row 0 means there is no way on and ends the loop before its match
  // entry, which holds the error token, could be read as a match.
  int row = 1, token = 0;
  std::size_t length = 0;
  for (std::size_t i = 0; row != 0; ++i) {
    // Checked before the end of the text, so that a match ending with the last character still
    // counts. At this point i characters have been consumed, which makes i the length.
    if (b.state_match[row] != 0) {
      token = b.state_match[row];
      length = i;
    }
    if (i >= text.size()) break;
    const int t = b.state_action[static_cast<std::size_t>(row) * lexer_columns +
                                 static_cast<unsigned char>(text[i])];
    // A negative entry accepts its token at once, with no further row to visit: -2 read at i = 1
    // gives token 2 with length 2.
    if (t < 0) return {-t, i + 1};
    row = t;
  }
  return {token, length};
}

// Larger than any token number used in these tests, so it can't be mistaken for a real match.
constexpr int error_token = 99;

TEST(build_regex_lexer, lower_number_wins_and_longest_match_decides_between_lengths) {
  token_set tokens{"if", "/[a-z]+/"};
  regex lexer;
  int warnings = 0;
  ASSERT_EQ(build_regex_lexer(tokens.refs, lexer, error_token, warnings), 0);
  const lexer_block_view b = lexer_view(lexer);
  EXPECT_EQ(b.state_match[0], error_token);
  // Both tokens match after two characters and the smaller number wins; "iffy" goes on for two
  // more, where only token 2 still matches.
  EXPECT_EQ(longest_match(b, "if"), std::make_pair(1, std::size_t{2}));
  EXPECT_EQ(longest_match(b, "iffy"), std::make_pair(2, std::size_t{4}));
  EXPECT_EQ(longest_match(b, "i"), std::make_pair(2, std::size_t{1}));
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(tokens[0]->active, 1u);
}

TEST(build_regex_lexer, a_keyword_numbered_after_the_identifier_is_eliminated) {
  token_set tokens{"/[a-z]+/", "if"};
  regex lexer;
  int warnings = 0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(build_regex_lexer(tokens.refs, lexer, error_token, warnings, 12), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // The state after "if" holds both matches; the identifier wins it.
  EXPECT_EQ(out, "\nwarning: token 2: if is eliminated by higher priority tokens"
                 " in the context of state 12\n"
                 "      1: /[a-z]+/\n");
  EXPECT_EQ(warnings, 1);
  // Losing everywhere clears the token's active flag but doesn't fail the build, which still
  // returned 0.
  EXPECT_EQ(tokens[1]->active, 0u);
  EXPECT_EQ(tokens[0]->active, 1u);
  EXPECT_EQ(longest_match(lexer_view(lexer), "if").first, 1);
}

TEST(build_regex_lexer, plain_tokens_match_exactly_themselves) {
  token_set tokens{"a/b c", "+=", "/[a-z]+/", "[x]", "\\"};
  regex lexer;
  int warnings = 0;
  ASSERT_EQ(build_regex_lexer(tokens.refs, lexer, error_token, warnings), 0);
  const lexer_block_view b = lexer_view(lexer);
  // The identifier already matches the leading "a" with length 1, but the longer plain token
  // replaces it.
  EXPECT_EQ(longest_match(b, "a/b c"), std::make_pair(1, std::size_t{5}));
  EXPECT_EQ(longest_match(b, "+="), std::make_pair(2, std::size_t{2}));
  // The row reached after "+" accepts nothing, so the scan ends with its initial values.
  EXPECT_EQ(longest_match(b, "+"), std::make_pair(0, std::size_t{0}));
  EXPECT_EQ(longest_match(b, "[x]"), std::make_pair(4, std::size_t{3}));
  EXPECT_EQ(longest_match(b, "x"), std::make_pair(3, std::size_t{1}));
  EXPECT_EQ(longest_match(b, "\\"), std::make_pair(5, std::size_t{1}));
  EXPECT_EQ(warnings, 0);
}

TEST(build_regex_lexer, a_regex_without_trailing_slash_loses_only_its_leading_one) {
  token_set tokens{"/ab+"};
  // The constructor left this name plain because it doesn't end in a slash, so the flag is set by
  // hand.
  tokens[0]->regex = 1;  // as a grammar reader may give it
  regex lexer;
  int warnings = 0;
  ASSERT_EQ(build_regex_lexer(tokens.refs, lexer, error_token, warnings), 0);
  EXPECT_EQ(longest_match(lexer_view(lexer), "abbb"), std::make_pair(1, std::size_t{4}));
}

TEST(build_regex_lexer, compile_errors_stop_the_build_with_a_report) {
  // The first token compiles each time, so the failure comes from the second one: two bad
  // expressions and two plain names, one with a tab and one empty.
  for (const char* name : {"/[a-/", "a\tb", "//", ""}) {
    token_set tokens{"/[0-9]+/", name};
    regex lexer;
    int warnings = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(build_regex_lexer(tokens.refs, lexer, error_token, warnings), 1) << name;
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 tests only for a prefix, leaving the wording of the parser's message
    // after the name open.
    EXPECT_EQ(out.rfind("ERROR: regular expression compile error\n\n" + std::string(name) + "\n\n", 0), 0u)
        << out;
  }
}

TEST(context_lexers, states_with_one_signature_share_a_lexer) {
  token_set tokens{"a", "b", "/[0-9]+/"};
  token_refs ab, b_only, none;
  ab.append(tokens[0]);
  ab.append(tokens[1]);
  b_only.append(tokens[1]);
  const std::string sig_ab = "1.2", sig_b = "2", sig_none, sig_ab_again = "1.2";
  // State 4 shares state 1's signature text, state 5 has a text of its own with the same key.
  const std::vector<lexer_context> states = {{1, &ab, &sig_ab},
                                             {2, &b_only, &sig_b},
                                             {3, &none, &sig_none},
                                             {4, &ab, &sig_ab},
                                             {5, &ab, &sig_ab_again}};

  // Declared before the registry, which keeps a plain pointer to it, and needed alive while the
  // context lexers are built over its expressions.
  regex ordinary;
  lexer_registry registry;
  int warnings = 0;
  ASSERT_EQ(build_ordinary_lexer(tokens.refs, ordinary, registry, {}, error_token, warnings), 0);
  EXPECT_EQ(registry.index_of("ALL_TOKENS"), 0);
  std::vector<int> state_lexer;
  context_lexer_tables tables;
  ASSERT_EQ(build_context_aware_lexer(states, registry, {}, error_token, warnings, state_lexer, tables), 0);
  EXPECT_EQ(registry.size(), 3);
  // Index 0 is the ordinary lexer, 1 was created for state 1 and 2 for state 2. State 3 has no
  // tokens and gets -1; states 4 and 5 reuse index 1, one through the text's address and the other
  // through the registry key.
  EXPECT_EQ(state_lexer, (std::vector<int>{0, 1, 2, -1, 1, 1}));
  EXPECT_EQ(tables.context_lex_contexts, 3);
  EXPECT_EQ(tables.context_lex_max_states, 6);
  EXPECT_EQ(tables.context_lex_state[0], 1);
  EXPECT_EQ(tables.context_lex_state[3], 0);
  EXPECT_EQ(tables.context_lex_state[1], tables.context_lex_state[4]);
  EXPECT_EQ(tables.context_lex_state[1], tables.context_lex_state[5]);
  // The blocks' rows have moved into the merged tables by now, but their row counts remain
  // readable. Two is subtracted because three blocks come with three rows 0 and the merged table
  // needs just one.
  const int rows = registry.block(0).max_states + registry.block(1).max_states + registry.block(2).max_states - 2;
  EXPECT_EQ(tables.regex_lex_max_states(), rows);

  // Each state's entry row scans exactly its own tokens.
  auto scan_from = [&](int state, const std::string& text) {
    const lexer_block_view shifted = lexer_view(tables);
    // Start row as the runtime would: row = context_lex_state[state].
    int row = tables.context_lex_state[static_cast<std::size_t>(state)];
    // Remains 0 if no row on the path accepts, as for "7" from state 1, whose lexer knows only
    // tokens 1 and 2.
    int token = 0;
    for (std::size_t i = 0; row != 0; ++i) {
      if (shifted.state_match[row] != 0) token = shifted.state_match[row];
      if (i >= text.size()) break;
      const int t = shifted.state_action[static_cast<std::size_t>(row) * lexer_columns +
                                         static_cast<unsigned char>(text[i])];
      if (t < 0) return -t;
      row = t;
    }
    return token;
  };
  EXPECT_EQ(scan_from(0, "7"), 3);
  EXPECT_EQ(scan_from(1, "a"), 1);
  EXPECT_EQ(scan_from(1, "7"), 0);
  EXPECT_EQ(scan_from(2, "a"), 0);
  EXPECT_EQ(scan_from(2, "b"), 2);
}

TEST(context_lexers, a_failing_context_build_ends_the_step) {
  token_set tokens{"a", "/(b/"};
  token_refs bad;
  bad.append(tokens[1]);
  const std::string sig = "2";
  regex ordinary;
  lexer_registry registry;
  // Registered directly and unbuilt, since building over the whole set would already fail on token
  // 2. Having no expressions, it can't serve as a source, so the context lexer compiles its token
  // itself and meets the error.
  registry.add(lexer_registry::ordinary_key, &ordinary);
  int warnings = 0;
  std::vector<int> state_lexer;
  testing::internal::CaptureStdout();
  EXPECT_EQ(build_context_lexers({{1, &bad, &sig}}, registry, {}, error_token, warnings, state_lexer), 1);
  testing::internal::GetCapturedStdout();
  // The failing build returns before its lexer is registered, leaving only the ordinary entry.
  EXPECT_EQ(registry.size(), 1);
}

}  // namespace
