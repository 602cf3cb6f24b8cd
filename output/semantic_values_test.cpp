/*
 * Tests substitute_references on a single production, expr + term, without a parser or a grammar
 * file. Two helpers wrap the call, one giving the rewritten code and the other the error message,
 * so each case is one pair of texts.
 */
#include "output/semantic_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/diagnostics.h"

namespace {

// expr + term: $1 the first non-terminal, $2 the first terminal, $3 the second non-terminal.
const std::vector<value_symbol> sum_symbols = {{false, 0}, {true, 0}, {false, 1}};

std::string substituted(const std::string& code) {
  return substitute_references(code, sum_symbols, "g.bnf", 10, "expr ::= expr + term").code;
}

std::string failure(const std::string& code) {
  try {
    substitute_references(code, sum_symbols, "g.bnf", 10, "expr ::= expr + term");
  } catch (const app_exception& e) {
    return e.what();
  }
  return "";
}

TEST(ValueReferences, ValuesAndTexts) {
  struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"$$ = $1 + $3;", "kelp_result = kelp_v[0] + kelp_v[1];"},
      {"$$ = $2;", "kelp_result = kelp_t2;"},
      {"f(@2, $1.size())", "f(argv[0], kelp_v[0].size())"},
      // Comments, strings and characters go through; a digit separator is no character literal.
      {"// $9\n$$ = 1'000 + '$'; /* $7 */ s = \"$8 \\\" $5\";", "// $9\nkelp_result = 1'000 + '$'; /* $7 */ s = \"$8 \\\" $5\";"},
      {"cost$ = $ x; @ y", "cost$ = $ x; @ y"},
  };
  for (const auto& c : cases) EXPECT_EQ(substituted(c.code), c.expected) << c.code;
}

TEST(ValueReferences, UsedValues) {
  const value_references r = substitute_references("$$ = $3 * 2;", sum_symbols, "g.bnf", 1, "p");
  // Only $3 is marked: $$ names the result and counts as no use of a symbol.
  EXPECT_EQ(r.values_used, (std::vector<bool>{false, false, true}));
}

TEST(ValueReferences, ReferencesThatTheProductionLacks) {
  EXPECT_EQ(failure("$$ = $1;\n\n  $$ = $4;"), "g.bnf:12: $4 is beyond the 3 symbols of expr ::= expr + term");
  EXPECT_EQ(failure("/* a\nb */ $0"), "g.bnf:11: $0 is beyond the 3 symbols of expr ::= expr + term");
  EXPECT_EQ(failure("\n@1"), "g.bnf:11: @1 names a non-terminal, which has no text: expr ::= expr + term");
  // The message shows the capped number, not the digits as written.
  EXPECT_EQ(failure("$99999999999999999999"), "g.bnf:10: $1000000 is beyond the 3 symbols of expr ::= expr + term");
}

}  // namespace
