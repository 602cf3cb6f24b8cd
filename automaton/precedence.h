// Precedence and associativity of terminals and productions, declared in the named code block
// kelp_precedence, and what they settle: a shift-reduce conflict between a terminal and a
// production that both have a level.
//
// The block holds one declaration a line; blank lines and // comments are skipped:
//
//   left + -           a level of its own, higher than the lines before it
//   right ^
//   nonassoc < >
//   prec UMINUS e ::= - e     the production e ::= - e takes the level of UMINUS
//
// A name on a level line is a terminal of the grammar or a name of its own (a level for prec
// lines only). Names are written as in a grammar file: a word, a quoted text, an escaped word
// or a /regular expression/. A production's level is that of its last terminal, unless a prec
// line names another; a production whose last terminal has no level has none.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "grammar/grammar.h"

class precedence_rules {
 public:
  enum associativity : std::uint8_t { none = 0, left, right, nonassoc };
  struct level {
    std::int32_t rank = 0;  // 1 for the first line, 0 for no level
    associativity assoc = none;
  };
  // What settles a shift on a token against a reduction by a production.
  enum outcome : std::uint8_t { unsettled = 0, shift, reduce, error };

  // Reads the block's text against the analysed grammar (terminal flags set). Faults are
  // printed as "kelp: kelp_precedence: ..." lines; the result is their number.
  int read(const std::string& text, const token_table& tokens, const production_table& productions);

  level of_token(const token* t) const;
  level of_production(const production* p) const;
  outcome settle(const token* t, const production* p) const;

 private:
  std::unordered_map<std::string, level> by_name_;            // level names, grammar tokens or not
  std::unordered_map<const production*, level> named_;        // prec lines
  mutable std::unordered_map<const production*, level> own_;  // by the last terminal, once asked
};

// The block's tag.
constexpr const char* precedence_block_tag = "kelp_precedence";

// The words of one declaration line: names in the grammar file's forms are given as their
// token names (quotes and escapes removed). False with a message in fault for a quoted text
// that does not end.
bool declaration_words(const std::string& line, std::vector<std::string>& words, std::string& fault);
