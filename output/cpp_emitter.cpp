// Every line of a section starts with the marker's indent, except the bare empty lines.
#include "output/cpp_emitter.h"

#include <cstdlib>
#include <ostream>

#include "support/text.h"

cpp_emitter::cpp_emitter(const cpp_emitter_input& input) : table_sections(input) {}

int cpp_emitter::run(std::ostream& out, const std::string& command, const std::string&,
                     const std::string& indent) {
  using section = void (cpp_emitter::*)(std::ostream&, const std::string&) const;
  static const std::pair<const char*, section> sections[] = {
      {"cpp_bnf_source", &cpp_emitter::cpp_bnf_source},
      {"cpp_tokens", &cpp_emitter::cpp_tokens},
      {"cpp_transition_tokens", &cpp_emitter::cpp_transition_tokens},
      {"cpp_transition_actions", &cpp_emitter::cpp_transition_actions},
      {"cpp_transition_state_index", &cpp_emitter::cpp_transition_state_index},
      {"cpp_reductions", &cpp_emitter::cpp_reductions},
      {"cpp_string_tokens", &cpp_emitter::cpp_string_tokens},
      {"cpp_regex_tokens", &cpp_emitter::cpp_regex_tokens},
      {"cpp_input_tokens", &cpp_emitter::cpp_input_tokens},
      {"cpp_productions", &cpp_emitter::cpp_productions},
      {"cpp_case_semantics", &cpp_emitter::cpp_case_semantics},
      {"cpp_regex_lex", &cpp_emitter::cpp_regex_lex},
      {"cpp_context_lex_state", &cpp_emitter::cpp_context_lex_state},
      {"java_bnf_source", &cpp_emitter::cpp_bnf_source},
      {"java_case_semantics", &cpp_emitter::cpp_case_semantics},
  };
  for (const auto& s : sections) {
    if (command != s.first) continue;
    (this->*s.second)(out, indent);
    return 0;
  }
  return 1;
}

void cpp_emitter::cpp_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_tokens = %d;\n", t_.max_tokens);
  out << I << strf("int longest_token_name = %d;\n", t_.longest_token_name);
  out << "\n";
  if (input_.tokens)
    for (const token* k : input_.tokens->tokens)
      out << I << strf("#define %-*s %4d\n", t_.longest_token_name, k->define_name.c_str(), static_cast<int>(k->id));
  out << "\n";
  out << I << strf("int max_standard_tokens = %d;\n", t_.max_standard_tokens);
  out << I << strf("int longest_standard_token_name = %d;\n", t_.longest_standard_token_name);
  out << "\n";
  const token_table* tokens = input_.tokens;
  auto standard = [&](const char* name, const token* k, const char* missing) {
    out << I << strf("#define %-*s %s\n", 21, name, k ? k->define_name.c_str() : missing);
  };
  standard("STANDARD_TOKEN_ERROR", tokens ? tokens->error : nullptr, "0");
  standard("STANDARD_TOKEN_EOS", tokens ? tokens->eos : nullptr, "0");
  standard("STANDARD_TOKEN_ANY", tokens ? tokens->any : nullptr, "0");
  standard("STANDARD_TOKEN_GOAL", tokens ? tokens->goal : nullptr, "STANDARD_TOKEN_GOAL");
}

void cpp_emitter::cpp_transition_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_transition_tokens = %d;\n", t_.max_transition_tokens);
  out << I << "\n";
  out << I << "int transition_tokens[] = {\n";
  write_transition_rows(out, I, false);
  out << I << "};\n";
}

void cpp_emitter::cpp_transition_actions(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_transition_actions = %d;\n", t_.max_transition_actions);
  out << I << "\n";
  out << I << "int transition_actions[] = {\n";
  write_transition_rows(out, I, true);
  out << I << "};\n";
}

void cpp_emitter::cpp_transition_state_index(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_transition_state_index = %d;\n", t_.max_transition_state_index);
  out << I << "\n";
  out << I << "int transition_state_index[] = {\n";
  write_state_index_rows(out, I);
  out << I << "};\n";
}

void cpp_emitter::cpp_reductions(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_reductions = %d;\n", t_.max_reductions);
  out << I << strf("int max_reduction_terminals = %d;\n", t_.max_reduction_terminals);
  out << I << "\n";
  out << I << "reduction reductions[] = {\n";
  for (int p = 0; p < t_.max_reductions; ++p) {
    const reduction& r = t_.reductions[p];
    out << I << strf("    /*%5d */   ", p) << (r.token < 0 ? "-" : " ");
    out << strf("%s, ", define_of(std::abs(r.token)).c_str());
    out << strf("%d, ", r.states) << strf("%d, \n", r.terminals);
  }
  out << I << "};\n";
}

void cpp_emitter::cpp_string_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_string_tokens = %d;\n", t_.max_string_tokens);
  out << I << strf("int longest_string_token = %d;\n", t_.longest_string_token);
  out << I << "\n";
  out << I << "char *string_tokens[] = {\n";
  write_token_string_rows(out, I, false);
  out << I << "};\n";
}

void cpp_emitter::cpp_regex_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_regex_tokens = %d;\n", t_.max_regex_tokens);
  out << I << strf("int longest_regex_token = %d;\n", t_.longest_regex_token);
  out << I << "\n";
  out << I << "char *regex_tokens[] = {\n";
  write_token_string_rows(out, I, true);
  out << I << "};\n";
}

void cpp_emitter::cpp_input_tokens(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_input_tokens = %d;\n", t_.max_input_tokens);
  out << I << strf("int longest_input_token_text = %d;\n", t_.longest_input_token_text);
  out << I << strf("int longest_input_token_name = %d;\n", t_.longest_input_token_name);
  out << I << "\n";
  out << I << "token_text input_tokens[] = {\n";
  for (int i = 0; i < t_.max_input_tokens; ++i) {
    const token_text& entry = t_.input_tokens[i];
    if (!entry.text) continue;  // the closing record, written below
    out << I << strf("    /* %4d */ \"%s\", %s,\n", entry.token, printable_of(entry).c_str(), define_of(entry.token).c_str());
  }
  out << I << "    NULL, 0,\n";
  out << I << "};\n";
}

void cpp_emitter::cpp_productions(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_productions = %d;\n", t_.max_productions);
  out << I << strf("int longest_production = %d;\n", t_.longest_production);
  out << I << "\n";
  out << I << "char *productions[] = {\n";
  write_production_rows(out, I);
  out << I << "};\n";
}

void cpp_emitter::cpp_regex_lex(std::ostream& out, const std::string& I) const {
  out << I << strf("int regex_lex_max_states = %d;\n", t_.regex_lex_max_states);
  out << I << strf("int regex_lex_max_actions = %d;\n", t_.regex_lex_max_actions);
  out << I << strf("int regex_lex_chars = %d;\n", t_.regex_lex_chars);
  out << I << strf("int regex_lex_SOL = %d;\n", t_.regex_lex_SOL);
  out << I << strf("int regex_lex_EOL = %d;\n", t_.regex_lex_EOL);
  out << I << "\n";
  out << I << "int regex_lex_state_action[] = {\n";
  write_lexer_action_rows(out, I);
  out << I << "};\n";
  out << "\n\n";
  out << I << "int regex_lex_state_match[] = {\n";
  write_lexer_match_rows(out, I);
  out << I << "};\n";
}

void cpp_emitter::cpp_context_lex_state(std::ostream& out, const std::string& I) const {
  out << I << strf("int context_lex_contexts = %d;\n", t_.context_lex_contexts);
  out << I << strf("int context_lex_max_states = %d;\n", t_.context_lex_max_states);
  out << "\n";
  out << I << "int context_lex_state[] = {\n";
  write_context_rows(out, I, "     /* no context lexer */     0");
  out << I << "};\n";
}

void cpp_emitter::cpp_bnf_source(std::ostream& out, const std::string& I) const {
  out << I << strf("// source: %s\n", comment_text(input_.grammar_file_name).c_str());
  out << I << "// -------------------\n";
  if (!input_.grammar_source) return;
  const std::string& text = *input_.grammar_source;
  if (!text.empty()) {
    std::string line = "// ";  // the listing line being written, for its end
    out << I << line;
    for (const char ch : text) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c == '\r' || c == 255) continue;
      if (c == '\n') {
        if (ends_in_backslash(line)) out << comment_end_mark;
        out << ch << I << "// ";
        line = "// ";
        continue;
      }
      out << ch;
      line += ch;
    }
    if (ends_in_backslash(line)) out << comment_end_mark;
  }
  out << I << "\n";
}

void cpp_emitter::cpp_case_semantics(std::ostream& out, const std::string& I) const {
  if (!input_.productions) return;
  const auto& list = input_.productions->productions;
  const std::uint32_t count = list.count();
  for (std::uint32_t i = 0; i < count; ++i) {
    const production* p = list.get(i);
    out << I << strf("case %4d :  //  %s  \n", static_cast<int>(p->id), comment_text(production_text(*p)).c_str());
    const bool has_code = !p->code.empty();
    if (has_code) {
      out << I;
      for (const char c : p->code) {
        out << c;
        if (c == '\n') out << I;
      }
      out << "\n";
    }
    const production* next = i + 1 < count ? list.get(i + 1) : nullptr;
    if (has_code || !next || next->lhs() != p->lhs()) {
      out << I << "    break;\n";
      out << "\n";
    }
  }
}
