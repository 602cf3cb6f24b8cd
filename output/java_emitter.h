// The Java table sections: the text each java_ table command writes. The rows, comments and
// wrapping are those of the C++ sections; the declarations carry the Java modifier, the
// records are constructor calls, and the standard tokens are assignable fields.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "output/table_sections.h"
#include "output/template_engine.h"

class java_emitter : public template_commands, private table_sections {
 public:
  explicit java_emitter(const table_section_input& input);
  // The markers run answers, in the order of its table.
  static std::vector<std::string> markers();
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override;

  void java_tokens(std::ostream& out, const std::string& indent) const;
  void java_transition_tokens(std::ostream& out, const std::string& indent) const;
  void java_transition_actions(std::ostream& out, const std::string& indent) const;
  void java_transition_state_index(std::ostream& out, const std::string& indent) const;
  void java_reductions(std::ostream& out, const std::string& indent) const;
  void java_string_tokens(std::ostream& out, const std::string& indent) const;
  void java_regex_tokens(std::ostream& out, const std::string& indent) const;
  void java_input_tokens(std::ostream& out, const std::string& indent) const;
  void java_productions(std::ostream& out, const std::string& indent) const;
  void java_regex_lex(std::ostream& out, const std::string& indent) const;
  void java_context_lex_state(std::ostream& out, const std::string& indent) const;
};
