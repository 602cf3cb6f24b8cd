// The lexer index section (cpp_regex_lex_index): the byte classes and merged rows that the
// runtime scanner would build from the lexer tables when a scan starts, written out ahead as
// arrays and one parser::lexer_index_data record (regex_lex_index) that names the tables'
// own arrays. A table file compiled in with it (kelp's built-in reader tables) hands the record
// to its parser with use_lexer_index, so that a run indexes nothing. The record is written
// after the lexer tables it names, in the same scope.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "output/template_engine.h"
#include "runtime/parser_tables.h"

class lexer_index_writer : public template_commands {
 public:
  explicit lexer_index_writer(const parser_tables& tables) : tables_(tables) {}
  static std::vector<std::string> markers();
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override;

 private:
  const parser_tables& tables_;
};
