// Typed semantic values in the vogue program, for a grammar with a kelp_value_type block: the
// value type, the value stack and the terminal-value function where the template has its
// kelp_global marker, and one case per production where it has cpp_case_semantics. Without
// the block (or in any other template) this writer answers nothing, and the program is the one
// the template writes without it.
//
// The program's semantic function is a free function of the reduction alone, so the stack is a
// global of the program (kelp_values) that each reduction pops and pushes. The symbols that
// error recovery pops are counted on the error token's record, and the production that holds
// the error token drops their values.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "output/semantic_values.h"
#include "output/template_engine.h"

struct cpp_value_emitter_input {
  const token_table* tokens = nullptr;
  const production_table* productions = nullptr;
  const code_block_list* code_blocks = nullptr;
  std::string template_name;                    // the internal template merged; empty for -m
  std::string grammar_file_name;                // for #line and messages
  const std::string* grammar_source = nullptr;  // to find the lines of code segments; may be null
};

class cpp_value_emitter : public template_commands {
 public:
  explicit cpp_value_emitter(cpp_value_emitter_input input);
  // None of its own: it answers kelp_global, cpp_case_semantics and cpp_semantic_reductions in
  // place of their writers.
  static std::vector<std::string> markers() { return {}; }
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override;

 private:
  void globals(std::ostream& out, const std::string& indent) const;
  void cases(std::ostream& out, const std::string& indent) const;

  cpp_value_emitter_input in_;
  const code_block* value_type_ = nullptr;  // null: the writer answers nothing
  value_code_writer code_;
};
