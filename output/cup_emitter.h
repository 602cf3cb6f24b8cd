// The CUP sections: the grammar converted into the input format of the CUP/Copper family of
// parser generators, a lexical section of terminals defined by regular expressions and then a
// context-free section with one rule per run of productions of one left-hand side.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "grammar/grammar.h"
#include "output/template_engine.h"
#include "runtime/parser_tables.h"

// The pattern of a terminal in the lexical section: a regular-expression token's name as it
// stands (slashes included); any other name between slashes, with a backslash before every
// character that is not an ASCII letter, digit or '_'.
std::string cup_pattern(const token& t);

// cup_lex and cup_cf. tokens in table order (the goal may be null), productions in production
// order; tables gives the width of the terminal names (longest_input_token_name).
class cup_emitter : public template_commands {
 public:
  cup_emitter(const token_table& tokens, const production_table& productions, const parser_tables& tables);
  // The markers run answers, in the order of its table.
  static std::vector<std::string> markers();
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override;

  void cup_lex(std::ostream& out, const std::string& indent) const;
  void cup_cf(std::ostream& out, const std::string& indent) const;

 private:
  const token_table& tokens_;
  const production_table& productions_;
  int name_width_;
};
