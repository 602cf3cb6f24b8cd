// The C++ table sections: the text each cpp_ marker command writes, from a parser table set and
// the grammar's token and production tables. The declaration lines, array headers and element
// separators written here are also the input format of the table source reader.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "output/table_sections.h"
#include "output/template_engine.h"

// The cpp_ commands, and java_bnf_source and java_case_semantics, which share their text.
class cpp_emitter : public template_commands, private table_sections {
 public:
  explicit cpp_emitter(const cpp_emitter_input& input);
  // The markers run answers, in the order of its table.
  static std::vector<std::string> markers();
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
  void cpp_semantic_reductions(std::ostream& out, const std::string& indent) const;
  void cpp_engine_tables(std::ostream& out, const std::string& indent) const;

 private:
  // The language of the command being run: java_bnf_source and java_case_semantics write Java.
  source_language language_ = source_language::cpp;
};
