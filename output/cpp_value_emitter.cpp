#include "output/cpp_value_emitter.h"

#include <ostream>
#include <utility>

cpp_value_emitter::cpp_value_emitter(cpp_value_emitter_input input)
    : in_(std::move(input)),
      code_(value_code_input{in_.tokens, in_.grammar_file_name, in_.grammar_source, "kelp_values",
                             "kelp_terminal::value", {}, true}) {
  const code_block* b = find_value_block(in_.code_blocks, "kelp_value_type");
  if (in_.template_name == "vogue" && b && !trimmed_text(b->code).empty()) value_type_ = b;
}

int cpp_value_emitter::run(std::ostream& out, const std::string& command, const std::string&,
                           const std::string& indent) {
  if (!value_type_) return 1;
  if (command == "kelp_global")
    globals(out, indent);
  else if (command == "cpp_case_semantics")
    cases(out, indent);
  else if (command == "cpp_semantic_reductions")  // every reduction keeps the value stack
    out << indent << "const unsigned char* const semantic_reductions = nullptr;\n";
  else
    return 1;
  return 0;
}

// The value type first, so that the grammar's kelp_global code may use it and the stack.
void cpp_value_emitter::globals(std::ostream& out, const std::string& I) const {
  out << I << "// ---- typed values (kelp_value_type): kelp_values holds the values of the non-terminals on the\n";
  out << I << "// parser's stack, from the bottom; after an accepted parse the last one is the goal's value.\n";
  out << I << "// A parse takes only values it pushed itself; a program that parses again may clear it first.\n";
  out << I << "using value_type = " << trimmed_text(value_type_->code) << ";\n";
  out << I << "std::vector<value_type> kelp_values;";
  if (const code_block* global = find_value_block(in_.code_blocks, "kelp_global")) {
    out << "\n\n" << I;
    for (const char c : global->code) {
      out << c;
      if (c == '\n') out << I;
    }
  }
  out << "\n";
}

// Every production has a case of its own: the shared bodies of the untyped program do not apply.
// The terminal-value function is a local class's, ahead of the first case: the #line directives
// of the grammar's code then stand only in the semantic function, after kelp's own code.
void cpp_value_emitter::cases(std::ostream& out, const std::string& I) const {
  out << I << "// A terminal's value, made from its text when a reduction takes it.\n";
  out << I << "struct kelp_terminal {\n";
  code_.token_value_function(out, "static value_type value(const std::string& text, int token)",
                             find_value_block(in_.code_blocks, "kelp_token_value"), I + "  ");
  out << "\n" << I << "};\n";
  if (!in_.productions) return;
  for (const production* p : in_.productions->productions) code_.production_case(out, *p, I);
}
