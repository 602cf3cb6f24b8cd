#include "output/embed_emitter.h"

#include "output/table_sections.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <utility>

#include "support/diagnostics.h"
#include "support/text.h"

namespace {
// A C string literal's text: quotes, backslashes and every byte outside 32-126 escaped (three
// octal digits, so that no following digit joins the escape).
std::string c_literal(const char* text) {
  std::string out = "\"";
  if (text) {
    for (const char* p = text; *p; ++p) {
      const unsigned char u = static_cast<unsigned char>(*p);
      if (u == '"' || u == '\\') {
        out += '\\';
        out += static_cast<char>(u);
      } else if (u < 32 || u > 126) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\%03o", u);
        out += buffer;
      } else {
        out += static_cast<char>(u);
      }
    }
  }
  return out + "\"";
}

std::string trimmed(const std::string& text) {
  std::size_t from = 0, to = text.size();
  while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
  return text.substr(from, to - from);
}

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
      if (b->tag == "kelp_namespace" && !trimmed(b->code).empty()) return trimmed(b->code);
  std::string name;
  for (const char ch : base_name) {
    const unsigned char u = static_cast<unsigned char>(ch);
    name += std::isalnum(u) || u == '_' ? ch : '_';
  }
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "grammar_" + name;
  return name;
}

embed_references substitute_references(const std::string& code, const std::vector<embed_symbol>& symbols,
                                       const std::string& file_name, int first_line,
                                       const std::string& production) {
  embed_references r;
  r.values_used.assign(symbols.size(), false);
  int line = first_line;
  const std::size_t n = code.size();
  auto fail = [&](const char* what, unsigned long k) {
    throw app_exception(strf("%s:%d: %s%lu is beyond the %zu symbols of %s", file_name.c_str(), line, what, k,
                             symbols.size(), production.c_str()));
  };
  std::size_t i = 0;
  while (i < n) {
    const char ch = code[i];
    if (ch == '\n') ++line;
    // Comments and literals go through as they stand.
    if (ch == '/' && i + 1 < n && (code[i + 1] == '/' || code[i + 1] == '*')) {
      const bool block = code[i + 1] == '*';
      const std::size_t stop = block ? code.find("*/", i + 2) : code.find('\n', i + 2);
      const std::size_t to = stop == std::string::npos ? n : (block ? stop + 2 : stop);
      for (std::size_t k = i; k < to; ++k) line += code[k] == '\n' && k != i ? 1 : 0;
      r.code.append(code, i, to - i);
      i = to;
      continue;
    }
    const bool quote = ch == '"' || (ch == '\'' && !(i > 0 && std::isalnum(static_cast<unsigned char>(code[i - 1]))));
    if (quote) {
      std::size_t k = i + 1;
      while (k < n && code[k] != ch && code[k] != '\n') k += code[k] == '\\' ? 2 : 1;
      if (k > n) k = n;
      const std::size_t to = k < n ? k + 1 : n;
      r.code.append(code, i, to - i);
      i = to;
      continue;
    }
    if ((ch == '$' || ch == '@') && i + 1 < n) {
      if (ch == '$' && code[i + 1] == '$') {
        r.code += "kelp_result";
        i += 2;
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(code[i + 1]))) {
        std::size_t k = i + 1;
        unsigned long number = 0;
        while (k < n && std::isdigit(static_cast<unsigned char>(code[k]))) {
          number = number * 10 + static_cast<unsigned long>(code[k] - '0');
          if (number > 1000000) number = 1000000;
          ++k;
        }
        if (number < 1 || number > symbols.size()) fail(ch == '$' ? "$" : "@", number);
        const embed_symbol& s = symbols[number - 1];
        if (ch == '@') {
          if (!s.terminal)
            throw app_exception(strf("%s:%d: @%lu names a non-terminal, which has no text: %s",
                                     file_name.c_str(), line, number, production.c_str()));
          r.code += strf("argv[%zu]", s.index);
        } else {
          r.values_used[number - 1] = true;
          r.code += s.terminal ? strf("kelp_t%lu", number) : strf("kelp_v[%zu]", s.index);
        }
        i = k;
        continue;
      }
    }
    r.code += ch;
    ++i;
  }
  return r;
}

embed_emitter::embed_emitter(embed_emitter_input input)
    : in_(std::move(input)), namespace_(embed_namespace(in_.code_blocks, in_.base_name)) {}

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

const code_block* embed_emitter::block(const char* tag) const {
  if (in_.code_blocks)
    for (const code_block* b : *in_.code_blocks)
      if (b->tag == tag) return b;
  return nullptr;
}

// The interface half is guarded once per translation unit; the implementation half also stays
// out where KELP_INTERFACE_ONLY is defined.
void embed_emitter::begin(std::ostream& out, const std::string& args) const {
  const std::string part = trimmed(args) == "implementation" ? "IMPLEMENTATION" : "INTERFACE";
  const std::string guard = "KELP_" + macro_part(namespace_) + "_" + part;
  if (part == "IMPLEMENTATION")
    out << "#if !defined(KELP_INTERFACE_ONLY) && !defined(" << guard << ")\n";
  else
    out << "#ifndef " << guard << "\n";
  out << "#define " << guard;
}

void embed_emitter::end(std::ostream& out, const std::string& args) const {
  out << "#endif  // " << (trimmed(args) == "implementation" ? "implementation" : "interface");
}

void embed_emitter::namespace_open(std::ostream& out) const { out << "namespace " << namespace_ << " {"; }

void embed_emitter::namespace_close(std::ostream& out) const { out << "}  // namespace " << namespace_; }

void embed_emitter::value_type(std::ostream& out) const {
  const code_block* b = block("kelp_value_type");
  const std::string type = b ? trimmed(b->code) : std::string();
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

int embed_emitter::code_line(const std::string& code, int from, int fallback) const {
  if (!in_.grammar_source || code.empty()) return fallback;
  const std::string& text = *in_.grammar_source;
  std::size_t at = 0;
  for (int line = 1; line < from && at != std::string::npos; ++line) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return fallback;
  const std::size_t found = text.find(code, at);
  if (found == std::string::npos) return fallback;
  int line = 1;
  for (std::size_t k = 0; k < found; ++k) line += text[k] == '\n' ? 1 : 0;
  return line;
}

std::string embed_emitter::line_directive(int line) const {
  return strf("#line %d %s\n", line, c_literal(fold_path_separators(in_.grammar_file_name).c_str()).c_str());
}

void embed_emitter::token_value(std::ostream& out) const {
  out << "value_type parser::engine::token_value(const std::string& text, int token) {\n";
  out << "  (void)text;\n  (void)token;\n";
  out << "  value_type kelp_result{};\n";
  if (const code_block* b = block("kelp_token_value")) {
    // The block's text stands in the grammar after its tag line and the "{" line.
    int line = 1;
    if (in_.grammar_source) {
      const std::size_t tag = in_.grammar_source->find("kelp_token_value");
      const std::size_t body = tag == std::string::npos ? tag : in_.grammar_source->find(b->code, tag);
      if (body != std::string::npos)
        for (std::size_t k = 0; k < body; ++k) line += (*in_.grammar_source)[k] == '\n' ? 1 : 0;
    }
    const embed_references r = substitute_references(b->code, {}, in_.grammar_file_name, line, "kelp_token_value");
    out << "  {\n" << line_directive(line) << r.code << "\n  }\n";
  }
  out << "  return kelp_result;\n";
  out << "}";
}

void embed_emitter::semantics(std::ostream& out) const {
  out << "int parser::engine::reduce(int red, int argc, const std::string* argv,\n";
  out << "                           kelp_runtime::token_info* const* argt, std::string& error) {\n";
  out << "  (void)argc;\n  (void)argv;\n  (void)argt;\n  (void)error;\n";
  out << "  switch (red) {\n";
  if (in_.productions)
    for (const production* p : in_.productions->productions) production_case(out, *p);
  out << "    default:\n      break;\n";
  out << "  }\n";
  out << "  return 0;\n";
  out << "}";
}

void embed_emitter::production_case(std::ostream& out, const production& p) const {
  const token* null = in_.tokens ? in_.tokens->null : nullptr;
  std::vector<embed_symbol> symbols;
  std::size_t terminals = 0, nonterminals = 0;
  for (std::uint32_t i = 0; i < p.rhs_count(); ++i) {
    const token* t = p.rhs(i);
    if (!t || t == null) continue;
    embed_symbol s;
    s.terminal = t->terminal && !t->nullable;
    s.index = s.terminal ? terminals++ : nonterminals++;
    symbols.push_back(s);
  }
  const std::string text = production_text(p);
  const bool discard = p.has_scope != 0;
  const bool has_code = !p.code.empty();
  // $$ = $1 where $1 is the only non-terminal: its value is already where $$ goes.
  if (!has_code && !discard && nonterminals == 1 && terminals == 0) {
    out << "    case " << p.id << ":  // " << line_comment_text(text, source_language::cpp) << "\n      return 0;\n";
    return;
  }
  embed_references r;
  r.values_used.assign(symbols.size(), false);
  if (has_code) {
    const int line = code_line(p.code, static_cast<int>(p.line), static_cast<int>(p.line) + 1);
    r = substitute_references(p.code, symbols, in_.grammar_file_name, line, text);
    r.code = line_directive(line) + r.code;
  } else if (!symbols.empty()) {
    r.values_used[0] = true;
  }
  out << "    case " << p.id << ": {  // " << line_comment_text(text, source_language::cpp) << "\n";
  if (nonterminals > 0) {
    out << strf("      if (values.size() < %zu) {\n", nonterminals);
    out << "        error = \"internal error, the value stack is shorter than a production\";\n";
    out << "        return -3;\n      }\n";
  }
  bool uses_stack = false;
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    if (!r.values_used[k]) continue;
    if (symbols[k].terminal)
      out << strf("      value_type kelp_t%zu = token_value(argv[%zu], argt[%zu]->token);\n", k + 1, symbols[k].index,
                  symbols[k].index);
    else
      uses_stack = true;
  }
  if (uses_stack)
    out << strf("      value_type* const kelp_v = values.data() + (values.size() - %zu);\n", nonterminals);
  if (has_code) {
    out << "      value_type kelp_result{};\n";
    out << "      const int kelp_status = [&]() -> int {\n" << r.code << "\n        return 0;\n      }();\n";
  } else if (symbols.empty()) {
    out << "      value_type kelp_result{};\n";
  } else if (symbols[0].terminal) {
    out << "      value_type kelp_result(std::move(kelp_t1));\n";
  } else {
    out << "      value_type kelp_result(std::move(kelp_v[0]));\n";
  }
  // Popped one by one: pop_back stays inline where a ranged erase is a call.
  if (nonterminals == 1)
    out << "      values.pop_back();\n";
  else if (nonterminals > 1)
    out << strf("      for (int kelp_k = 0; kelp_k < %zu; ++kelp_k) values.pop_back();\n", nonterminals);
  if (discard)
    out << "      (void)kelp_result;  // a scoped production leaves no symbol\n";
  else
    out << "      values.push_back(std::move(kelp_result));\n";
  out << (has_code ? "      return kelp_status;\n" : "      return 0;\n");
  out << "    }\n";
}
