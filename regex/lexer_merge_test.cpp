/*
 * Checks the token and table functions on hand-made data, without compiling an expression. The
 * block helper fills sparse tables that are packed and then merged, unpacked or listed, so
 * expected cells can be worked out by hand. The elimination tests share a fixture of two tokens
 * and pass in match records written out directly.
 */
#include "regex/lexer_merge.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>

#include "regex/lexer_listing.h"

namespace {

// A small hand-made lexer block: rows of 258 entries with a few set cells.
struct block {
  int states;
  std::vector<int> action;
  std::vector<int> match;
  explicit block(int n) : states(n), action(static_cast<std::size_t>(n) * lexer_columns), match(n) {}
  int& at(int row, int column) { return action[static_cast<std::size_t>(row) * lexer_columns + column]; }
  lexer_block_view view() const { return {states, action.data(), match.data()}; }
  // The result holds its own vectors, so it may outlive this block, as the packed form of a
  // temporary does in the merge test.
  packed_lexer_block packed() const { return packed_lexer_block::of(view()); }
};

TEST(token_expression, quotes_plain_tokens_and_strips_regex_slashes) {
  EXPECT_EQ(plain_token_expression("+="), "\\+\\=");
  EXPECT_EQ(plain_token_expression("while_9"), "while_9");
  EXPECT_EQ(plain_token_expression("a/b c"), "a\\/b\\ c");
  EXPECT_EQ(plain_token_expression("\\"), "\\\\");
  EXPECT_EQ(regex_token_expression("/[a-z]+/"), "[a-z]+");
  EXPECT_EQ(regex_token_expression("/[a-z]+"), "[a-z]+");  // only the leading slash goes
  // The single slash goes as the leading one, and nothing is left for the trailing rule.
  EXPECT_EQ(regex_token_expression("/"), "");
  EXPECT_EQ(regex_token_expression("//"), "");
  EXPECT_EQ(regex_token_expression("a/"), "a");
}

TEST(token_expression, every_printable_character_is_quoted_or_kept) {
  for (int c = 32; c <= 126; ++c) {
    const std::string name(1, static_cast<char>(c));
    const std::string e = plain_token_expression(name);
    const bool word = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    EXPECT_EQ(e, word ? name : "\\" + name) << c;
  }
}

// SetUp runs before each test and makes new tokens, so an active flag cleared in one test does not
// carry over to the next. tokens refers to what owned holds.
class elimination : public ::testing::Test {
 protected:
  void SetUp() override {
    keyword = create_token(1, "if", false, true);
    ident = create_token(2, "/[a-z]+/", false, true);
    ident->regex = 1;
    owned.append(keyword);
    owned.append(ident);
    tokens.append(keyword);
    tokens.append(ident);
  }
  list<token, ownership::owns_items> owned;
  token_refs tokens;
  token* keyword = nullptr;
  token* ident = nullptr;
};

TEST_F(elimination, a_token_that_wins_somewhere_stays_active) {
  int warnings = 0;
  const std::vector<dfa_match_record> dfa = {{0, {}}, {2, {2}}, {1, {1, 2}}};
  testing::internal::CaptureStdout();
  EXPECT_EQ(eliminate_unmatched_tokens(tokens, dfa, 0, false, warnings), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(keyword->active, 1u);
}

TEST_F(elimination, a_token_that_never_wins_is_reported_with_the_winning_states) {
  // Starting at 3 shows that the count is added to and not reset.
  int warnings = 3;
  // Token 2 is entered as winner over token 1, although the smaller number would win in a real
  // DFA: the check takes match as given. Two records list token 1, hence two winner lines below;
  // the {2} records add none.
  const std::vector<dfa_match_record> dfa = {{0, {}}, {2, {2}}, {2, {1, 2}}, {2, {2}}, {2, {1, 2}}};
  testing::internal::CaptureStdout();
  EXPECT_EQ(eliminate_unmatched_tokens(tokens, dfa, 0, false, warnings), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nwarning: token 1: if is eliminated by higher priority tokens\n"
            "      2: /[a-z]+/\n"
            "      2: /[a-z]+/\n");
  EXPECT_EQ(warnings, 4);
  EXPECT_EQ(keyword->active, 0u);
  EXPECT_EQ(ident->active, 1u);
}

TEST_F(elimination, names_the_context_state_and_is_silent_when_quiet) {
  int warnings = 0;
  const std::vector<dfa_match_record> dfa = {{2, {1, 2}}};
  testing::internal::CaptureStdout();
  eliminate_unmatched_tokens(tokens, dfa, 7, false, warnings);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nwarning: token 1: if is eliminated by higher priority tokens in the context of state 7\n"
            "      2: /[a-z]+/\n");
  // Set back to active so that the quiet call has to clear it again.
  keyword->active = 1;
  testing::internal::CaptureStdout();
  eliminate_unmatched_tokens(tokens, dfa, 7, true, warnings);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(warnings, 2);  // counted and cleared also when quiet
  EXPECT_EQ(keyword->active, 0u);
}

TEST(merge_context_lexers, shifts_rows_and_positive_entries_only) {
  block ordinary(3);  // rows 1, 2
  ordinary.at(1, 'a') = 2;
  ordinary.at(2, 'b') = -7;
  ordinary.at(2, 256) = 1;
  // This entry must vanish in the merge, where row 0 gets the error token 77 instead.
  ordinary.match[0] = 1;
  ordinary.match[2] = 5;
  block second(4);  // rows 1, 2, 3
  second.at(1, 'x') = 3;
  second.at(3, 'y') = 2;
  second.at(3, 257) = -9;
  second.match[3] = 9;
  block third(2);  // row 1 only
  third.at(1, 'z') = -4;
  third.match[1] = 4;

  const packed_lexer_block p1 = ordinary.packed(), p2 = second.packed(), p3 = third.packed();
  context_lexer_tables out;
  // Parser states 0..4: state 1 uses the ordinary lexer, 2 none, 3 the third, 4 the second.
  merge_context_lexers({&p1, &p2, &p3}, {0, 0, -1, 2, 1}, 77, out);

  EXPECT_EQ(out.regex_lex_max_states(), 1 + 2 + 3 + 1);
  ASSERT_EQ(out.regex_lex_state_action().size(), std::size_t{7 * 258});
  // Compares the packed entry with the same cell of the unpacked matrix, so a lookup below tests
  // both forms.
  auto at = [&](int row, int column) {
    const int packed = out.action(row, column);
    EXPECT_EQ(out.regex_lex_state_action()[static_cast<std::size_t>(row * 258 + column)], packed);
    return packed;
  };
  for (int x = 0; x < 258; ++x) EXPECT_EQ(at(0, x), 0);
  EXPECT_EQ(at(1, 'a'), 2);
  EXPECT_EQ(at(2, 'b'), -7);
  EXPECT_EQ(at(2, 256), 1);
  EXPECT_EQ(at(3, 'x'), 5);   // second lexer: offset 2
  EXPECT_EQ(at(5, 'y'), 4);
  EXPECT_EQ(at(5, 257), -9);  // immediate matches are not shifted
  EXPECT_EQ(at(6, 'z'), -4);  // third lexer: offset 5
  // Rows 1 and 2 come from the ordinary lexer, 3 to 5 from the second and 6 from the third, so the
  // second lexer's match 9 moves from row 3 to row 5.
  EXPECT_EQ(out.regex_lex_state_match(), (std::vector<int>{77, 0, 5, 0, 0, 9, 4}));
  EXPECT_EQ(out.context_lex_contexts, 3);
  EXPECT_EQ(out.context_lex_max_states, 5);
  // Start row is 1 plus the lexer's offset: state 3 uses the third lexer, 1 + 5 = 6, and state 4
  // the second, 1 + 2 = 3.
  EXPECT_EQ(out.context_lex_state, (std::vector<int>{1, 1, 0, 6, 3}));
  EXPECT_EQ(out.context_lex_offset, (std::vector<int>{258, 258, 0, 6 * 258, 3 * 258}));
  EXPECT_EQ(out.ordinary_states, 3);

  // A lexer without rows has no entry row; the rows of the others are unchanged.
  const packed_lexer_block empty = block(1).packed();
  // The empty block stands first, so states 0 and 2 get start row 0. It adds no rows, which leaves
  // the other lexer at offset 0 and state 1 at row 1.
  merge_context_lexers({&empty, &p3}, {0, 1, 0}, 77, out);
  EXPECT_EQ(out.regex_lex_max_states(), 2);
  EXPECT_EQ(out.context_lex_state, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(out.regex_lex_state_match(), (std::vector<int>{77, 4}));

  // Merging again replaces the earlier result.
  merge_context_lexers({&p1}, {0, 0}, 77, out);
  EXPECT_EQ(out.regex_lex_max_states(), 3);
  // The matrix was already made for the first merge with 7 rows; a size of 3 rows proves that the
  // old one was not kept.
  EXPECT_EQ(out.regex_lex_state_action().size(), std::size_t{3 * 258});
  EXPECT_EQ(out.context_lex_state, (std::vector<int>{1, 1}));
}

TEST(packed_lexer_block, keeps_every_entry_of_rows_with_runs_at_both_ends) {
  block b(4);
  for (int x = '0'; x <= '9'; ++x) b.at(1, x) = 2;
  // The differing value at 'q' cuts the letters into three runs, so lookups are tested on both
  // sides of a run border.
  for (int x = 'a'; x <= 'z'; ++x) b.at(1, x) = x == 'q' ? -3 : 3;
  b.at(1, 0) = 5;
  b.at(1, 257) = -1;
  for (int x = 0; x < 258; ++x) b.at(2, x) = x < 128 ? 1 : -2;  // no zeros at all
  b.match = {9, 0, 4, 6};
  const packed_lexer_block p = b.packed();
  EXPECT_EQ(p.max_states, 4);
  EXPECT_EQ(p.state_match, b.match);
  EXPECT_EQ(p.row_runs[1] - p.row_runs[0], 0u);  // a row of zeros has no runs
  EXPECT_EQ(p.row_runs[3], p.row_runs[4]);
  // Row 2 has one run of 1 for columns 0 to 127 and one of -2 for columns 128 to 257.
  EXPECT_EQ(p.row_runs[3] - p.row_runs[2], 2u);
  std::vector<int> row(258);
  for (int r = 0; r < 4; ++r) {
    // The buffer is not cleared between rows, so unpack_row must write the zeros as well: row 3 is
    // all zero and follows row 2, which has none. The shift of 10 may reach positive entries
    // alone.
    p.unpack_row(r, 10, row.data());
    for (int x = 0; x < 258; ++x) {
      const int v = b.at(r, x);
      EXPECT_EQ(p.action(r, x), v) << r << " " << x;
      EXPECT_EQ(row[static_cast<std::size_t>(x)], v > 0 ? v + 10 : v) << r << " " << x;
    }
  }
}

TEST(lexer_table_listing, shows_used_columns_and_always_sol_eol) {
  list<token, ownership::owns_items> owned;
  token_refs all;
  token* word = create_token(1, "/[a-z]+/", false, true);
  word->regex = 1;
  owned.append(word);
  all.append(word);
  block b(3);
  b.at(1, 'a') = 2;
  b.at(2, '\t') = -1;
  // Row 0 thus takes the branch for unnamed matches, while row 2 finds its token and row 1 prints
  // a bare 0.
  b.match[0] = 7;  // no token 7 in the list
  b.match[2] = 1;
  std::ostringstream out;
  write_lexer_table_listing(out, b.view(), all);
  EXPECT_EQ(out.str(),
            "          \\t,    a,  SOL,  EOL, \n"
            "State      9,   97,  256,  257,    State   Match Token\n"
            "-----   ----, ----, ----, ----,    -----   -----------------------\n"
            "    0 -     ,     ,     ,     ,  -     0 -     7  <unknown_token>  7\n"
            "    1 -     ,    2,     ,     ,  -     1 -     0\n"
            "    2 -   -1,     ,     ,     ,  -     2 -     1  /[a-z]+/  TOK_SLASH_LSB_a_MINUS_z_RSB_PLUS_SLASH\n");
}

}  // namespace
