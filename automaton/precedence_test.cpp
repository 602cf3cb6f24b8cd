/*
 * Checks how declared levels settle shift-reduce conflicts, how faulty declarations are reported
 * and how a line splits into words. The first two run read against a small expression grammar
 * built in memory, with the output captured so that printed faults can be matched or shown. The
 * last calls declaration_words directly and needs no grammar.
 */
#include "automaton/precedence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/captured_output.h"

namespace {

// e ::= e + e | e * e | e ^ e | - e | e < e | n, with the analysis' terminal flags.
struct expression_grammar {
  expression_grammar() {
    tokens.init(0);
    e = tokens.find_or_create("e", &tokens.next_id);
    e->terminal = 0;
    for (const char* name : {"+", "*", "^", "-", "<", "n", "?"}) tokens.find_or_create(name, &tokens.next_id);
    // Right-hand sides are only looked up, so their tokens must exist by now. The left side e goes
    // in first: {"-", "e"} becomes e ::= - e.
    for (const std::vector<std::string>& rhs : std::vector<std::vector<std::string>>{
             {"e", "+", "e"}, {"e", "*", "e"}, {"e", "^", "e"}, {"-", "e"}, {"e", "<", "e"}, {"n"}, {"e", "?", "e"}}) {
      std::unique_ptr<production> p(new production);
      p->tokens.append(e);
      for (const std::string& name : rhs) p->tokens.append(tokens.find(name));
      if (productions.add(p)) ADD_FAILURE() << "duplicate";
    }
  }
  // Ids count from 1 in the order the constructor adds the productions, so prod(4) reads index 3,
  // e ::= - e.
  const production* prod(std::uint32_t id) const { return productions.productions.get(id - 1); }
  const token* tok(const char* name) const { return tokens.find(name); }
  token_table tokens;
  production_table productions;
  token* e = nullptr;
};

TEST(precedence, settles_as_levels_and_associativity_say) {
  expression_grammar g;
  precedence_rules rules;
  captured_output out;
  // From lowest to highest the levels are <, +, *, NEG and ^. NEG is no token of the grammar; the
  // prec line needs it because the last terminal of e ::= - e has no level here.
  ASSERT_EQ(rules.read("nonassoc <\nleft + \n// a comment\nleft *\nright NEG\nright ^\nprec NEG e ::= - e\n", g.tokens,
                       g.productions),
            0)
      << out.text();
  using o = precedence_rules;
  struct {
    const char* on;
    std::uint32_t production;
    precedence_rules::outcome expected;
  } cases[] = {
      {"+", 1, o::reduce},    // left: equal levels reduce
      {"*", 1, o::shift},     // higher token
      {"+", 2, o::reduce},    // higher production
      {"^", 3, o::shift},     // right: equal levels shift
      {"<", 5, o::error},     // nonassoc
      {"^", 4, o::shift},     // the prec line's level (NEG) is below ^
      {"*", 4, o::reduce},    // and above *
      {"?", 1, o::unsettled}, // a token without a level
      {"+", 7, o::unsettled}, // a production whose last terminal has none
  };
  for (const auto& c : cases)
    EXPECT_EQ(rules.settle(g.tok(c.on), g.prod(c.production)), c.expected) << c.on << " against " << c.production;
}

TEST(precedence, faults_are_counted) {
  expression_grammar g;
  // Each text holds exactly one fault. The left U lines are valid and give U its level, so that
  // the fault comes from a prec line.
  const std::pair<const char*, const char*> cases[] = {
      {"left\n", "a level without names"},
      {"left e\n", "\"e\" is not a terminal"},
      {"left +\nright +\n", "\"+\" has a level already"},
      {"middle +\n", "a line starts with left, right, nonassoc or prec"},
      {"prec X e ::= - e\n", "\"X\" has no level"},
      {"left U\nprec U e ::= + e\n", "no production of the grammar reads e ::= + e"},
      {"left U\nprec U e = - e\n", "prec takes a level name and a production"},
      {"left U\nprec U e ::= - e\nprec U e ::= - e\n", "a second prec for e ::= - e"},
      {"left 'unended\n", "quoted text does not end"},
  };
  for (const auto& c : cases) {
    // Levels stay in the object after read, so a shared one would report U as declared twice in
    // the later cases.
    precedence_rules rules;
    captured_output out;
    EXPECT_EQ(rules.read(c.first, g.tokens, g.productions), 1) << c.first;
    EXPECT_NE(out.text().find(c.second), std::string::npos) << out.text();
  }
}

TEST(precedence, declaration_words_take_the_grammar_forms) {
  std::vector<std::string> words;
  std::string fault;
  ASSERT_TRUE(declaration_words("left '|' \"a b\" \\| /[0-9]+/ x // rest", words, fault));
  EXPECT_EQ(words, (std::vector<std::string>{"left", "|", "a b", "|", "/[0-9]+/", "x"}));
  // words still holds six entries here, so the call has to clear it even for a blank line.
  ASSERT_TRUE(declaration_words("   ", words, fault));
  EXPECT_TRUE(words.empty());
}

}  // namespace
