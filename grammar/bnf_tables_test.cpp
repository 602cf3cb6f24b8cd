#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "grammar/bnf_tables.h"
#include "runtime/parser.h"

namespace {

using index_data = parser::lexer_index_data;

void expect_same_index(const index_data& a, const index_data& b) {
  ASSERT_EQ(a.rows, b.rows);
  ASSERT_EQ(a.columns, b.columns);
  ASSERT_EQ(a.stride, b.stride);
  EXPECT_EQ(a.classes, b.classes);
  EXPECT_EQ(a.sol_class, b.sol_class);
  EXPECT_EQ(a.eol_class, b.eol_class);
  EXPECT_EQ(a.anchored, b.anchored);
  EXPECT_EQ(std::vector<int>(a.class_of, a.class_of + a.columns), std::vector<int>(b.class_of, b.class_of + b.columns));
  const std::size_t cells = static_cast<std::size_t>(a.rows) * static_cast<std::size_t>(a.stride);
  EXPECT_EQ(std::vector<int>(a.cells, a.cells + cells), std::vector<int>(b.cells, b.cells + cells));
  EXPECT_EQ(std::vector<int>(a.byte_class, a.byte_class + 256), std::vector<int>(b.byte_class, b.byte_class + 256));
}

}  // namespace

// The index compiled in with the reader's tables is the one the scanner builds from them, and a
// parser that is handed it scans with exactly that.
TEST(bnf_builtin_lexer_index, is_what_the_scanner_builds) {
  std::ostringstream quiet;
  parser built(quiet, nullptr, nullptr, &bnf_builtin_tables());
  const index_data made = bnf_builtin_lexer_index();
  EXPECT_EQ(made.state_action, bnf_builtin_tables().regex_lex_state_action);
  expect_same_index(built.lexer_index_now(), made);

  parser taking(quiet, nullptr, nullptr, &bnf_builtin_tables());
  taking.use_lexer_index(&made);
  expect_same_index(taking.lexer_index_now(), made);
}

// Over other lexer tables (here a changed copy) the index is not taken: the parser indexes
// the tables it has.
TEST(bnf_builtin_lexer_index, is_not_taken_for_other_tables) {
  const parser_tables& builtin = bnf_builtin_tables();
  const std::size_t entries = static_cast<std::size_t>(builtin.regex_lex_max_states) *
                              static_cast<std::size_t>(builtin.regex_lex_max_actions);
  std::vector<int> action(builtin.regex_lex_state_action, builtin.regex_lex_state_action + entries);
  // Row 1 on the byte 0x01 goes to another row than in the built-in tables.
  const std::size_t cell = static_cast<std::size_t>(builtin.regex_lex_max_actions) + 1;
  const int moved = action[cell] == 2 ? 3 : 2;
  action[cell] = moved;
  parser_tables changed = builtin;
  changed.regex_lex_state_action = action.data();

  std::ostringstream quiet;
  parser p(quiet, nullptr, nullptr, &changed);
  p.use_lexer_index(&bnf_builtin_lexer_index());
  const index_data x = p.lexer_index_now();
  EXPECT_EQ(x.state_action, action.data());
  const int target = x.cells[static_cast<std::size_t>(x.stride) + static_cast<std::size_t>(x.byte_class[1])];
  EXPECT_EQ(target, moved * x.stride);

  parser fresh(quiet, nullptr, nullptr, &changed);
  expect_same_index(x, fresh.lexer_index_now());
}
