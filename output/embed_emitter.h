// The sections of the embeddable C++ parser: the grammar's namespace and include guards, the
// value type, the tables as constant arrays, and the grammar's code segments with typed values.
//
// Named code blocks the sections read (all optional):
//   kelp_value_type   the C++ type of every symbol's value (no_value when absent)
//   kelp_token_value  code that makes a terminal's value $$ from its text (a const std::string&
//                     named text) and its token number token; without it a value-initialised one
//   kelp_namespace    the namespace of the parser (the grammar's base name when absent)
// In a production's code, $$ is the production's value and $1..$n the values of its symbols
// (NULL not counted); @k is the text of the k-th symbol when it is a terminal. A production
// without code gets $$ = $1 (an empty one a value-initialised value).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "grammar/grammar.h"
#include "output/semantic_values.h"
#include "output/template_engine.h"
#include "output/transition_runs.h"
#include "runtime/parser_tables.h"

struct embed_emitter_input {
  const parser_tables* tables = nullptr;
  // The runs of tables' sections 2 and 3 when the set does not hold them; null reads the set's.
  const transition_runs* transitions = nullptr;
  const token_table* tokens = nullptr;
  const production_table* productions = nullptr;
  const code_block_list* code_blocks = nullptr;
  std::string base_name;                        // the grammar's base name
  std::string grammar_file_name;                // for #line and messages
  const std::string* grammar_source = nullptr;  // to find the lines of code segments; may be null
};

// The namespace of the parser: the kelp_namespace block, else the base name made an identifier.
std::string embed_namespace(const code_block_list* blocks, const std::string& base_name);

class embed_emitter : public template_commands {
 public:
  explicit embed_emitter(embed_emitter_input input);
  static std::vector<std::string> markers();
  int run(std::ostream& out, const std::string& command, const std::string& args,
          const std::string& indent) override;

 private:
  void begin(std::ostream& out, const std::string& args) const;
  void end(std::ostream& out, const std::string& args) const;
  void namespace_open(std::ostream& out) const;
  void namespace_close(std::ostream& out) const;
  void value_type(std::ostream& out) const;
  void tables(std::ostream& out) const;
  void token_value(std::ostream& out) const;
  void semantics(std::ostream& out) const;
  const code_block* block(const char* tag) const;

  embed_emitter_input in_;
  std::string namespace_;
  value_code_writer code_;
};
