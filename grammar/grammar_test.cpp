/*
 * Checks the grammar containers by hand-built input, with no grammar text involved. Tokens come
 * out of a token_table, make_production strings them into productions, and a production_table
 * numbers those or hands duplicates back. Separate tests cover the names derived for a token, the
 * printed form of a production and the trimming of code segments. Each test builds its own tables,
 * so expected ids follow from the order of calls inside that test alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grammar/grammar.h"

namespace {

// The first symbol becomes the left-hand side and the others the right-hand side. The id is not
// set here; a production_table assigns it when it accepts the production.
std::unique_ptr<production> make_production(const std::vector<token*>& symbols,
                                            std::uint32_t line = 0) {
  auto p = std::make_unique<production>();
  for (token* t : symbols) p->tokens.append(t);
  p->line = line;
  return p;
}

}  // namespace

TEST(token_table, standard_tokens_by_base) {
  // These are the two bases xbnf_parser uses: 0 without its c_option, 256 with it.
  for (std::uint32_t base : {0u, 256u}) {
    SCOPED_TRACE(base);
    token_table tt(base);
    const char* names[] = {"UNKNOWN", "ERROR", "EOS", "ANY", "NULL", "START"};
    // An ASSERT, because the loop below dereferences six entries.
    ASSERT_EQ(tt.tokens.count(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
      token* t = tt.tokens.get(i);
      EXPECT_EQ(t->name, names[i]);
      // Ids follow the position in the table, so EOS at index 2 is 2 with base 0 and 258 with base
      // 256.
      EXPECT_EQ(t->id, base + i);
      EXPECT_EQ(t->real, 0u);
      EXPECT_EQ(t->terminal, 1u);
      EXPECT_EQ(t->active, 1u);
      EXPECT_EQ(t->nullable, i == 4 ? 1u : 0u);
    }
    EXPECT_EQ(tt.unknown->name, "UNKNOWN");
    EXPECT_EQ(tt.error->name, "ERROR");
    EXPECT_EQ(tt.eos->name, "EOS");
    EXPECT_EQ(tt.null->name, "NULL");
    EXPECT_EQ(tt.start->name, "START");
    EXPECT_EQ(tt.any->name, "ANY");
    // The six standard tokens use up base to base + 5, so the first token created by name gets 6
    // or 262.
    EXPECT_EQ(tt.next_id, base + 6);
    EXPECT_EQ(tt.goal, nullptr);
  }
}

TEST(token_table, find_and_create_by_name) {
  token_table tt(0);
  // Standard tokens are never found by name: "ERROR" makes a real token of its own.
  EXPECT_EQ(tt.find("ERROR"), nullptr);
  // The holder supplies the id and is then advanced: next_id is 6, the token takes 6 and next_id
  // becomes 7. A second call with the same name finds the token and leaves the holder alone.
  token* error = tt.find_or_create("ERROR", &tt.next_id);
  EXPECT_NE(error, tt.error);
  EXPECT_EQ(error->id, 6u);
  EXPECT_EQ(error->real, 1u);
  EXPECT_EQ(tt.next_id, 7u);
  EXPECT_EQ(tt.find("ERROR"), error);
  EXPECT_EQ(tt.find_or_create("ERROR", &tt.next_id), error);
  EXPECT_EQ(tt.next_id, 7u);

  // Exact, case-sensitive match.
  EXPECT_EQ(tt.find("error"), nullptr);
  EXPECT_EQ(tt.find("ERRO"), nullptr);

  // A holder with a character code leaves next_id alone.
  std::uint32_t code = '+';
  token* plus = tt.find_or_create("+", &code);
  EXPECT_EQ(plus->id, 43u);
  EXPECT_EQ(code, 44u);
  EXPECT_EQ(tt.next_id, 7u);

  // Without a holder the process-wide counter numbers the token.
  const std::uint32_t before = process_token_counter;
  // The counter is shared by the whole process and other tests may have moved it, so the check is
  // relative to the value read just before.
  token* free_token = tt.find_or_create("free");
  EXPECT_EQ(free_token->id, before);
  EXPECT_EQ(process_token_counter, before + 1);
  // Six standard tokens plus ERROR, + and free.
  EXPECT_EQ(tt.tokens.count(), 9u);
}

TEST(token, derived_names) {
  std::unique_ptr<token> t(create_token(9, "a\"+", false, true));
  EXPECT_EQ(t->friendly_name, "a\"+");
  EXPECT_EQ(t->ident, "a_DQT_PLUS");
  EXPECT_EQ(t->define_name, "TOK_a_DQT_PLUS");
  // Only the double quote needs a backslash here; the plus sign stays as it is.
  EXPECT_EQ(t->printable_name, "a\\\"+");
  EXPECT_EQ(t->printable_friendly_name, "a\\\"+");
  EXPECT_EQ(t->goal, 0u);
  EXPECT_EQ(t->regex, 0u);
  EXPECT_EQ(t->kind, 0u);
  EXPECT_EQ(t->origin, nullptr);
}

TEST(production_table, duplicates_and_numbering) {
  token_table tt(0);
  token* a = tt.find_or_create("a", &tt.next_id);
  token* b = tt.find_or_create("b", &tt.next_id);
  token* c = tt.find_or_create("c", &tt.next_id);
  production_table pt;

  auto p1 = make_production({a, b, c}, 1);
  // add takes the unique_ptr by reference: on success it moves the production out and returns
  // null, on a duplicate it returns the stored one and leaves the caller's pointer filled.
  EXPECT_EQ(pt.add(p1), nullptr);
  EXPECT_EQ(p1, nullptr);  // the table took it
  auto p2 = make_production({a, c, b}, 2);
  EXPECT_EQ(pt.add(p2), nullptr);
  auto p3 = make_production({a, b}, 3);
  EXPECT_EQ(pt.add(p3), nullptr);
  auto p4 = make_production({a, b, tt.null}, 4);  // three symbols: not a ::= b
  EXPECT_EQ(pt.add(p4), nullptr);
  ASSERT_EQ(pt.productions.count(), 4u);
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(pt.productions.get(i)->id, i + 1);

  auto again = make_production({a, b, c}, 5);
  production* existing = pt.add(again);
  ASSERT_NE(again, nullptr);  // rejected, still with the caller
  EXPECT_EQ(existing, pt.productions.get(0));
  EXPECT_EQ(again->id, 0u);
  EXPECT_EQ(pt.productions.count(), 4u);
  // Four accepted productions took ids 1 to 4; the rejected one used none up.
  EXPECT_EQ(pt.next_id, 5u);
}

TEST(production, text_uses_printable_names) {
  token_table tt(0);
  token* expr = tt.find_or_create("expr", &tt.next_id);
  token* plus = tt.find_or_create("+", &tt.next_id);
  token* term = tt.find_or_create("term", &tt.next_id);
  token* quote = tt.find_or_create("\"\n", &tt.next_id);
  auto p = make_production({expr, expr, plus, term});
  EXPECT_EQ(production_text(*p), "expr ::= expr + term");
  // The left-hand side is not counted, so four tokens give three right-hand symbols at indexes 0
  // to 2. Index 3 yields null.
  EXPECT_EQ(p->rhs_count(), 3u);
  EXPECT_EQ(p->lhs(), expr);
  EXPECT_EQ(p->rhs(2), term);
  EXPECT_EQ(p->rhs(3), nullptr);
  // An empty right-hand side leaves no blank after the operator.
  EXPECT_EQ(production_text(*make_production({expr})), "expr ::=");
  // The token's name is two characters, a double quote and a line feed; each prints as a
  // two-character escape.
  EXPECT_EQ(production_text(*make_production({expr, quote})), "expr ::= \\\"\\n");
}

TEST(code_block, trimming) {
  struct row { std::string segment, code; };
  const row rows[] = {
      {"{\nint x;\n}", "int x;"},
      {"{\nint x;\n}\n", "int x;\n}\n"},  // does not end in "\n}": only the front goes
      {"{ int x; }", "{ int x; }"},        // no "{\n" in front: kept whole
      {"{\n\n}", ""},
      {"{\n}", ""},                         // empty segment
      {"{\n", ""},
      {"{", "{"},
      {"", ""},
      {"x\n}", "x\n}"},
  };
  code_block_list blocks;
  for (const row& r : rows) {
    SCOPED_TRACE(r.segment);
    EXPECT_EQ(trim_code_segment(r.segment), r.code);
    code_block* block = add_code_block(blocks, "tag", r.segment);
    EXPECT_EQ(block->tag, "tag");
    EXPECT_EQ(block->code, r.code);
  }
  // A block is added for each row, even when its code is empty or its tag repeats an earlier one.
  EXPECT_EQ(blocks.count(), sizeof(rows) / sizeof(rows[0]));
}
