// Every line of a section starts with the marker's indent, except the bare empty lines.
#include "output/cpp_emitter.h"

#include <cstdlib>
#include <ostream>

#include "grammar/char_names.h"
#include "support/text.h"

namespace {

const char* text_at(const char* const* texts, int count, int i) {
  if (!texts || i < 0 || i >= count || !texts[i]) return "";
  return texts[i];
}

}  // namespace

void write_wrapped_row(std::ostream& out, const std::string& indent, const std::string& prefix,
                       const std::vector<row_cell>& cells) {
  std::size_t column = prefix.size();
  out << indent << prefix;
  for (const row_cell& cell : cells) {
    if (column + cell.width > 119) {
      out << '\n' << indent << std::string(prefix.size(), ' ');
      column = prefix.size();
    }
    out << cell.text;
    column += cell.width;
  }
}

cpp_emitter::cpp_emitter(const cpp_emitter_input& input) : input_(input), t_(*input.tables) {
  if (input_.tokens)
    for (const token* k : input_.tokens->tokens) by_number_.emplace(static_cast<int>(k->id), k);
}

namespace {
cpp_emitter_input input_of(const section_input& in) {
  cpp_emitter_input input;
  input.tables = &in.tables;
  input.tokens = in.a.tokens;
  input.productions = in.a.productions;
  input.grammar_file_name = in.a.source_name;
  input.grammar_source = in.a.grammar_text;
  return input;
}
}  // namespace

cpp_emitter::cpp_emitter(const section_input& input) : cpp_emitter(input_of(input)) {}

const token* cpp_emitter::token_of(int id) const {
  const auto found = by_number_.find(id);
  return found == by_number_.end() ? nullptr : found->second;
}

std::string cpp_emitter::define_of(int id) const {
  const token* k = token_of(id);
  return k ? k->define_name : strf("%d", id);
}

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

void cpp_emitter::write_transition_rows(std::ostream& out, const std::string& I, bool actions) const {
  const char* what = actions ? "transition_actions" : "transition_tokens";
  out << I << strf("int max_%s = %d;\n", what, actions ? t_.max_transition_actions : t_.max_transition_tokens);
  out << I << "\n";
  out << I << strf("int %s[] = {\n", what);
  // The runs of states 0..N; the index's last entry is the sentinel, not a state.
  const int states = t_.max_transition_state_index - 1;
  for (int s = 0; s < states; ++s) {
    const int from = t_.transition_state_index[s];
    const int to = t_.transition_state_index[s + 1];
    std::vector<row_cell> cells;
    for (int i = from; i < to; ++i) {
      if (actions) {
        cells.push_back({strf("%4d, ", t_.transition_actions[i]), 6});
      } else {
        std::string text = define_of(t_.transition_tokens[i]) + ", ";
        const std::size_t width = text.size();
        cells.push_back({std::move(text), width});
      }
    }
    write_wrapped_row(out, I, strf("    /*%5d @ %5d */    ", s, from), cells);
    out << "\n";
  }
  out << I << "};\n";
}

void cpp_emitter::cpp_transition_tokens(std::ostream& out, const std::string& I) const {
  write_transition_rows(out, I, false);
}

void cpp_emitter::cpp_transition_actions(std::ostream& out, const std::string& I) const {
  write_transition_rows(out, I, true);
}

void cpp_emitter::cpp_transition_state_index(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_transition_state_index = %d;\n", t_.max_transition_state_index);
  out << I << "\n";
  out << I << "int transition_state_index[] = {\n";
  out << I << "    ";
  int column = 4;
  for (int i = 0; i < t_.max_transition_state_index; ++i) {
    if (column + 8 > 119) {
      out << "\n" << I << "    ";
      column = 4;
    }
    out << strf("%6d, ", t_.transition_state_index[i]);
    column += 8;
  }
  out << "\n";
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

void cpp_emitter::write_token_strings(std::ostream& out, const std::string& I, bool regex) const {
  const char* what = regex ? "regex" : "string";
  out << I << strf("int max_%s_tokens = %d;\n", what, regex ? t_.max_regex_tokens : t_.max_string_tokens);
  out << I << strf("int longest_%s_token = %d;\n", what, regex ? t_.longest_regex_token : t_.longest_string_token);
  out << I << "\n";
  out << I << strf("char *%s_tokens[] = {\n", what);
  const int count = regex ? t_.max_regex_tokens : t_.max_string_tokens;
  for (int i = 0; i < count; ++i) {
    const std::string name = text_at(t_.string_tokens, t_.max_string_tokens, i);
    const std::string friendly = text_at(t_.regex_tokens, t_.max_regex_tokens, i);
    // Each text carries the other as its comment where the two differ.
    const std::string& text = regex ? friendly : name;
    const std::string& other = regex ? name : friendly;
    out << I << strf("    /* %4d */ ", i) << strf("\"%s\",", escape_string(text).c_str());
    if (text != other) out << strf(" // %s", escape_string(other).c_str());
    out << "\n";
  }
  out << I << "};\n";
}

void cpp_emitter::cpp_string_tokens(std::ostream& out, const std::string& I) const {
  write_token_strings(out, I, false);
}

void cpp_emitter::cpp_regex_tokens(std::ostream& out, const std::string& I) const {
  write_token_strings(out, I, true);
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
    const token* k = token_of(entry.token);
    const std::string printable = k ? k->printable_name : escape_string(entry.text);
    out << I << strf("    /* %4d */ \"%s\", %s,\n", entry.token, printable.c_str(), define_of(entry.token).c_str());
  }
  out << I << "    NULL, 0,\n";
  out << I << "};\n";
}

void cpp_emitter::cpp_productions(std::ostream& out, const std::string& I) const {
  out << I << strf("int max_productions = %d;\n", t_.max_productions);
  out << I << strf("int longest_production = %d;\n", t_.longest_production);
  out << I << "\n";
  out << I << "char *productions[] = {\n";
  for (int p = 0; p < t_.max_productions; ++p)
    out << I << strf("    /* %4d */ \"%s\",\n", p, escape_string(text_at(t_.productions, t_.max_productions, p)).c_str());
  out << I << "};\n";
}

std::string cpp_emitter::match_cell(int match) const {
  if (match == 0) return "0,";
  const token* k = token_of(match);
  return (k ? k->define_name : strf("%d", match)) + ",";
}

std::string cpp_emitter::match_texts(int match) const {
  if (match == 0) return std::string();
  const token* k = token_of(match);
  if (!k) return strf("<unknown_%d>", match);
  std::string texts;
  if (!k->printable_friendly_name.empty()) texts = k->printable_friendly_name + "  ";
  return texts + k->printable_name;
}

void cpp_emitter::cpp_regex_lex(std::ostream& out, const std::string& I) const {
  const int C = t_.regex_lex_chars;
  const int width = t_.regex_lex_max_actions;
  out << I << strf("int regex_lex_max_states = %d;\n", t_.regex_lex_max_states);
  out << I << strf("int regex_lex_max_actions = %d;\n", t_.regex_lex_max_actions);
  out << I << strf("int regex_lex_chars = %d;\n", t_.regex_lex_chars);
  out << I << strf("int regex_lex_SOL = %d;\n", t_.regex_lex_SOL);
  out << I << strf("int regex_lex_EOL = %d;\n", t_.regex_lex_EOL);
  out << I << "\n";
  out << I << "int regex_lex_state_action[] = {\n";
  out << "\n";

  out << I << "    //                    ";
  for (int c = 0; c < C; ++c) {
    std::string label;
    if (c >= 32 && c <= 126)
      label = std::string(1, static_cast<char>(c));
    else
      label = std::string(short_ascii[static_cast<unsigned char>(c)]).substr(0, 4);
    out << strf("%4s  ", label.c_str());
  }
  out << " SOL, " << " EOL, " << "\n";
  out << I << "    //  state token       ";
  for (int c = 0; c < C; ++c) out << strf("%4d  ", c);
  out << strf("%4d  ", 256) << strf("%4d  ", 257) << "\n";
  out << I << "    //  ----- -----       ";
  for (int c = 0; c < C + 2; ++c) out << "----, ";
  out << "\n";

  const int cell_width = t_.longest_token_name + 1;
  for (int s = 0; s < t_.regex_lex_max_states; ++s) {
    const int match = t_.regex_lex_state_match[s];
    out << I << strf("    //  %5d  %4d  //  ", s, match);
    out << strf("%-*s ", cell_width, match_cell(match).c_str()) << "//  " << match_texts(match) << "\n";
    out << I << std::string(26, ' ');
    for (int a = 0; a < width; ++a) out << strf("%4d, ", t_.regex_lex_state_action[static_cast<std::size_t>(s) * width + a]);
    out << "\n";
  }
  out << I << "};\n";
  out << "\n\n";

  out << I << "int regex_lex_state_match[] = {\n";
  out << "\n";
  out << I << "    //  state token\n";
  out << I << "    //  ----- -----\n";
  for (int s = 0; s < t_.regex_lex_max_states; ++s) {
    const int match = t_.regex_lex_state_match[s];
    out << I << strf("    /*  %5d  %4d  */  ", s, match);
    out << strf("%-*s ", cell_width, match_cell(match).c_str()) << "//  " << match_texts(match) << "\n";
  }
  out << I << "};\n";
}

void cpp_emitter::cpp_context_lex_state(std::ostream& out, const std::string& I) const {
  const int n = t_.context_lex_max_states;
  out << I << strf("int context_lex_contexts = %d;\n", t_.context_lex_contexts);
  out << I << strf("int context_lex_max_states = %d;\n", n);
  out << "\n";
  out << I << "int context_lex_state[] = {\n";
  out << "\n";
  out << I << "    //              lexer state\n";
  out << I << "    //  parser      -----------\n";
  out << I << "    //   state      ";
  for (int i = 0; i < 10; ++i) out << strf("%5d  ", i);
  out << "\n";
  out << I << "    //  ------      ";
  for (int i = 0; i < 10; ++i) out << "-----  ";
  for (int i = 0; i < n; ++i) {
    if (i % 10 == 0) out << "\n" << I << strf("    /*  %6d  */  ", i);
    out << strf("%5d, ", t_.context_lex_state[i]);
  }
  if (n <= 0) out << "\n" << I << "     /* no context lexer */     0";
  out << "\n";
  out << I << "};\n";
}

void cpp_emitter::cpp_bnf_source(std::ostream& out, const std::string& I) const {
  out << I << strf("// source: %s\n", input_.grammar_file_name.c_str());
  out << I << "// -------------------\n";
  if (!input_.grammar_source) return;
  const std::string& text = *input_.grammar_source;
  if (!text.empty()) {
    out << I << "// ";
    for (const char ch : text) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c == '\r' || c == 255) continue;
      out << ch;
      if (c == '\n') out << I << "// ";
    }
  }
  out << I << "\n";
}

void cpp_emitter::cpp_case_semantics(std::ostream& out, const std::string& I) const {
  if (!input_.productions) return;
  const auto& list = input_.productions->productions;
  const std::uint32_t count = list.count();
  for (std::uint32_t i = 0; i < count; ++i) {
    const production* p = list.get(i);
    out << I << strf("case %4d :  //  %s  \n", static_cast<int>(p->id), production_text(*p).c_str());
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
