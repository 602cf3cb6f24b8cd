#include "output/embed_emitter.h"

#include "output/table_sections.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <utility>

#include "support/diagnostics.h"
#include "support/text.h"

namespace {
// The guard macro part of a namespace: upper case, "::" and other non-identifier bytes as "_".
std::string macro_part(const std::string& name) {
  std::string out;
  for (const char ch : name) {
    const unsigned char u = static_cast<unsigned char>(ch);
    out += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
  }
  return out;
}

void int_array(std::ostream& out, const char* name, const int* values, int count) {
  out << "const int " << name << "[] = {";
  if (!values || count <= 0) {
    out << "0};\n";
    return;
  }
  for (int i = 0; i < count; ++i) out << (i % 20 == 0 ? "\n    " : " ") << values[i] << ",";
  out << "\n};\n";
}

void text_array(std::ostream& out, const char* name, const char* const* values, int count) {
  out << "const char* const " << name << "[] = {";
  if (!values || count <= 0) {
    out << "nullptr};\n";
    return;
  }
  for (int i = 0; i < count; ++i) out << "\n    " << c_literal(values[i]) << ",";
  out << "\n};\n";
}

const char* const markers_of_embed[] = {
    "embed_begin",     "embed_end",        "embed_namespace_open", "embed_namespace_close",
    "embed_value_type", "embed_tables",    "embed_token_value",    "embed_semantics",
};
}  // namespace

std::string embed_namespace(const code_block_list* blocks, const std::string& base_name) {
  if (blocks)
    for (const code_block* b : *blocks)
      if (b->tag == "kelp_namespace" && !trimmed_text(b->code).empty()) return trimmed_text(b->code);
  std::string name;
  for (const char ch : base_name) {
    const unsigned char u = static_cast<unsigned char>(ch);
    name += std::isalnum(u) || u == '_' ? ch : '_';
  }
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "grammar_" + name;
  return name;
}

embed_emitter::embed_emitter(embed_emitter_input input)
    : in_(std::move(input)),
      namespace_(embed_namespace(in_.code_blocks, in_.base_name)),
      code_(value_code_input{in_.tokens, in_.grammar_file_name, in_.grammar_source, "values", "token_value", {},
                             false}) {}

std::vector<std::string> embed_emitter::markers() {
  return std::vector<std::string>(std::begin(markers_of_embed), std::end(markers_of_embed));
}

int embed_emitter::run(std::ostream& out, const std::string& command, const std::string& args,
                       const std::string&) {
  // Recovery pops states that the value stack would have to follow: not carried yet.
  const bool own = std::find(std::begin(markers_of_embed), std::end(markers_of_embed), command) !=
                   std::end(markers_of_embed);
  if (own && block("kelp_error"))
    throw app_exception("the embed template has no error recovery (kelp_error) yet: use vogue or sienna");
  if (command == "embed_begin") begin(out, args);
  else if (command == "embed_end") end(out, args);
  else if (command == "embed_namespace_open") namespace_open(out);
  else if (command == "embed_namespace_close") namespace_close(out);
  else if (command == "embed_value_type") value_type(out);
  else if (command == "embed_tables") tables(out);
  else if (command == "embed_token_value") token_value(out);
  else if (command == "embed_semantics") semantics(out);
  else return 1;
  return 0;
}

const code_block* embed_emitter::block(const char* tag) const { return find_value_block(in_.code_blocks, tag); }

// The interface half is guarded once per translation unit; the implementation half also stays
// out where KELP_INTERFACE_ONLY is defined.
void embed_emitter::begin(std::ostream& out, const std::string& args) const {
  const std::string part = trimmed_text(args) == "implementation" ? "IMPLEMENTATION" : "INTERFACE";
  const std::string guard = "KELP_" + macro_part(namespace_) + "_" + part;
  if (part == "IMPLEMENTATION")
    out << "#if !defined(KELP_INTERFACE_ONLY) && !defined(" << guard << ")\n";
  else
    out << "#ifndef " << guard << "\n";
  out << "#define " << guard;
}

void embed_emitter::end(std::ostream& out, const std::string& args) const {
  out << "#endif  // " << (trimmed_text(args) == "implementation" ? "implementation" : "interface");
}

void embed_emitter::namespace_open(std::ostream& out) const { out << "namespace " << namespace_ << " {"; }

void embed_emitter::namespace_close(std::ostream& out) const { out << "}  // namespace " << namespace_; }

void embed_emitter::value_type(std::ostream& out) const {
  const code_block* b = block("kelp_value_type");
  const std::string type = b ? trimmed_text(b->code) : std::string();
  out << "using value_type = " << (type.empty() ? std::string("no_value") : type) << ";";
}

void embed_emitter::tables(std::ostream& out) const {
  const parser_tables& t = *in_.tables;
  out << "// ---- the parser tables\n";
  int_array(out, "transition_tokens", t.transition_tokens, t.max_transition_tokens);
  int_array(out, "transition_actions", t.transition_actions, t.max_transition_actions);
  int_array(out, "transition_state_index", t.transition_state_index, t.max_transition_state_index);
  out << "const reduction reductions[] = {";
  if (t.reductions && t.max_reductions > 0) {
    for (int i = 0; i < t.max_reductions; ++i) {
      const reduction& r = t.reductions[i];
      out << (i % 6 == 0 ? "\n    " : " ") << "{" << r.token << ", " << r.states << ", " << r.terminals << "},";
    }
  } else {
    out << "{0, 0, 0}";
  }
  out << "\n};\n";
  text_array(out, "string_tokens", t.string_tokens, t.max_string_tokens);
  text_array(out, "regex_tokens", t.regex_tokens, t.max_regex_tokens);
  text_array(out, "productions", t.productions, t.max_productions);
  out << "const token_text input_tokens[] = {";
  if (t.input_tokens && t.max_input_tokens > 0)
    for (int i = 0; i < t.max_input_tokens; ++i) {
      const token_text& e = t.input_tokens[i];
      out << "\n    {" << (e.text ? c_literal(e.text) : std::string("nullptr")) << ", " << e.token << "},";
    }
  else
    out << "{nullptr, 0}";
  out << "\n};\n";
  const int lexer_cells = t.regex_lex_max_states > 0 && t.regex_lex_max_actions > 0
                              ? t.regex_lex_max_states * t.regex_lex_max_actions
                              : 0;
  int_array(out, "regex_lex_state_action", t.regex_lex_state_action, lexer_cells);
  int_array(out, "regex_lex_state_match", t.regex_lex_state_match, t.regex_lex_max_states);
  int_array(out, "context_lex_state", t.context_lex_state,
            t.context_lex_max_states > 0 ? t.context_lex_max_states : 1);
  out << "\n// The tables above as the parser's table set; made once, read by every parser object.\n";
  out << "const parser_tables& compiled_tables() {\n";
  out << "  static const parser_tables set = [] {\n";
  out << "    parser_tables s;\n";
  auto count = [&](const char* name, int value) { out << "    s." << name << " = " << value << ";\n"; };
  auto array = [&](const char* name, const void* present) {
    if (present) out << "    s." << name << " = " << name << ";\n";
  };
  count("max_tokens", t.max_tokens);
  count("longest_token_name", t.longest_token_name);
  count("max_standard_tokens", t.max_standard_tokens);
  count("longest_standard_token_name", t.longest_standard_token_name);
  count("standard_token_error", t.standard_token_error);
  count("standard_token_goal", t.standard_token_goal);
  count("standard_token_eos", t.standard_token_eos);
  count("standard_token_any", t.standard_token_any);
  count("max_transition_tokens", t.max_transition_tokens);
  array("transition_tokens", t.transition_tokens);
  count("max_transition_actions", t.max_transition_actions);
  array("transition_actions", t.transition_actions);
  count("max_transition_state_index", t.max_transition_state_index);
  array("transition_state_index", t.transition_state_index);
  count("max_reductions", t.max_reductions);
  count("max_reduction_terminals", t.max_reduction_terminals);
  array("reductions", t.reductions);
  count("max_string_tokens", t.max_string_tokens);
  count("longest_string_token", t.longest_string_token);
  array("string_tokens", t.string_tokens);
  count("max_regex_tokens", t.max_regex_tokens);
  count("longest_regex_token", t.longest_regex_token);
  array("regex_tokens", t.regex_tokens);
  count("max_input_tokens", t.max_input_tokens);
  count("longest_input_token_text", t.longest_input_token_text);
  count("longest_input_token_name", t.longest_input_token_name);
  array("input_tokens", t.input_tokens);
  count("max_productions", t.max_productions);
  count("longest_production", t.longest_production);
  array("productions", t.productions);
  count("regex_lex_max_states", t.regex_lex_max_states);
  count("regex_lex_max_actions", t.regex_lex_max_actions);
  count("regex_lex_chars", t.regex_lex_chars);
  count("regex_lex_SOL", t.regex_lex_SOL);
  count("regex_lex_EOL", t.regex_lex_EOL);
  array("regex_lex_state_action", t.regex_lex_state_action);
  array("regex_lex_state_match", t.regex_lex_state_match);
  count("context_lex_contexts", t.context_lex_contexts);
  count("context_lex_max_states", t.context_lex_max_states);
  array("context_lex_state", t.context_lex_state);
  out << "    return s;\n";
  out << "  }();\n";
  out << "  return set;\n";
  out << "}";
}

void embed_emitter::token_value(std::ostream& out) const {
  code_.token_value_function(out, "value_type parser::engine::token_value(const std::string& text, int token)",
                             block("kelp_token_value"));
}

void embed_emitter::semantics(std::ostream& out) const {
  out << "int parser::engine::reduce(int red, int argc, const std::string* argv,\n";
  out << "                           kelp_runtime::token_info* const* argt, std::string& error) {\n";
  out << "  (void)argc;\n  (void)argv;\n  (void)argt;\n  (void)error;\n";
  out << "  switch (red) {\n";
  if (in_.productions)
    for (const production* p : in_.productions->productions) code_.production_case(out, *p, "    ");
  out << "    default:\n      break;\n";
  out << "  }\n";
  out << "  return 0;\n";
  out << "}";
}
