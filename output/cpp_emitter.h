// The C++ table sections: the text each cpp_ marker command writes, from a parser table set and
// the grammar's token and production tables. The declaration lines, array headers and element
// separators written here are also the input format of the table source reader.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "grammar/grammar.h"
#include "output/section_writers.h"
#include "output/template_engine.h"
#include "runtime/parser_tables.h"

// One element of a wrapped row and the width the layout counts for it.
struct row_cell {
  std::string text;
  std::size_t width;
};
// indent + prefix, then the cells; before a cell that would pass column 119 (the indent not
// counted) break the line and align under the first cell. No line feed at the end.
void write_wrapped_row(std::ostream& out, const std::string& indent, const std::string& prefix,
                       const std::vector<row_cell>& cells);

struct cpp_emitter_input {
  const parser_tables* tables = nullptr;
  const token_table* tokens = nullptr;            // in table order; goal may be null
  const production_table* productions = nullptr;  // for the case labels; may be null
  std::string grammar_file_name;                  // as the driver recorded it ("<none>" with -O)
  const std::string* grammar_source = nullptr;    // null when the reader kept no source text
};

// The cpp_ commands, and java_bnf_source and java_case_semantics, which share their text.
class cpp_emitter : public template_commands {
 public:
  explicit cpp_emitter(const cpp_emitter_input& input);
  explicit cpp_emitter(const section_input& input);
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override;

  void cpp_tokens(std::ostream& out, const std::string& indent) const;
  void cpp_transition_tokens(std::ostream& out, const std::string& indent) const;
  void cpp_transition_actions(std::ostream& out, const std::string& indent) const;
  void cpp_transition_state_index(std::ostream& out, const std::string& indent) const;
  void cpp_reductions(std::ostream& out, const std::string& indent) const;
  void cpp_string_tokens(std::ostream& out, const std::string& indent) const;
  void cpp_regex_tokens(std::ostream& out, const std::string& indent) const;
  void cpp_input_tokens(std::ostream& out, const std::string& indent) const;
  void cpp_productions(std::ostream& out, const std::string& indent) const;
  void cpp_regex_lex(std::ostream& out, const std::string& indent) const;
  void cpp_context_lex_state(std::ostream& out, const std::string& indent) const;
  void cpp_bnf_source(std::ostream& out, const std::string& indent) const;
  void cpp_case_semantics(std::ostream& out, const std::string& indent) const;

 private:
  // The define name of a token number; the number itself when no token has it.
  std::string define_of(int id) const;
  const token* token_of(int id) const;
  // The name cell and comment texts beside a lexer row, for a match token number.
  std::string match_cell(int match) const;
  std::string match_texts(int match) const;
  void write_transition_rows(std::ostream& out, const std::string& indent, bool actions) const;
  void write_token_strings(std::ostream& out, const std::string& indent, bool regex) const;

  cpp_emitter_input input_;
  const parser_tables& t_;
  std::map<int, const token*> by_number_;  // first token of each number, in table order
};
