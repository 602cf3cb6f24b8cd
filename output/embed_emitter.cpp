#include "output/embed_emitter.h"

#include "output/table_sections.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <utility>

#include "runtime/engine_build.h"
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
          r.code += strf("std::string(argv[%zu])", s.index);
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
  engine_table_data data;
  std::string why;
  // Dense action rows only for tables of moderate size: a larger array costs the compiler more
  // than the search of the runs costs the parser.
  if (!build_engine_tables(t, data, why, false, std::size_t{1} << 18))
    throw app_exception("the embed template cannot take these tables: " + why);
  const engine_tables& e = data.tables;
  out << "// ---- the parser tables, prepared for the parse engine\n";
  int_array(out, "transition_tokens", t.transition_tokens, t.max_transition_tokens);
  int_array(out, "transition_actions", t.transition_actions, t.max_transition_actions);
  int_array(out, "transition_state_index", t.transition_state_index, t.max_transition_state_index);
  int_array(out, "dense_actions", data.dense.data(), static_cast<int>(data.dense.size()));
  int_array(out, "any_actions", data.any_actions.data(), static_cast<int>(data.any_actions.size()));
  int_array(out, "reductions", data.reductions.data(), static_cast<int>(data.reductions.size()));
  // The productions whose case does something (see production_case).
  std::vector<int> acting(static_cast<std::size_t>(t.max_reductions > 0 ? t.max_reductions : 1), 0);
  if (in_.productions)
    for (const production* p : in_.productions->productions)
      if (p->id < acting.size() && !passes_value_on(*p)) acting[p->id] = 1;
  out << "const unsigned char has_action[] = {";
  for (std::size_t i = 0; i < acting.size(); ++i) out << (i % 40 == 0 ? "\n    " : " ") << acting[i] << ",";
  out << "\n};\n";
  out << "const unsigned char on_terminal[] = {";
  for (std::size_t i = 0; i < data.on_terminal.size(); ++i)
    out << (i % 40 == 0 ? "\n    " : " ") << static_cast<int>(data.on_terminal[i]) << ",";
  out << "\n};\n";
  text_array(out, "string_tokens", t.string_tokens, t.max_string_tokens);
  text_array(out, "regex_tokens", t.regex_tokens, t.max_regex_tokens);
  text_array(out, "productions", t.productions, t.max_productions);
  int_array(out, "lexer_cells", data.cells.data(), static_cast<int>(data.cells.size()));
  int_array(out, "byte_class", data.byte_class.data(), static_cast<int>(data.byte_class.size()));
  int_array(out, "context_rows", e.context_rows, e.context_rows ? e.context_count : 0);
  out << "// Whether the dense rows answer for every token (the parse loop then checks no bound).\n";
  out << "constexpr int table_form = " << (e.total ? 1 : 2) << ";\n";
  out << "\n// The tables above as the engine's table set; made once, read by every parser object.\n";
  out << "inline const engine_tables& compiled_tables() {\n";
  out << "  static const engine_tables set = [] {\n";
  out << "    engine_tables s;\n";
  auto count = [&](const char* name, long value) { out << "    s." << name << " = " << value << ";\n"; };
  auto array = [&](const char* name, const char* source, bool present) {
    if (present) out << "    s." << name << " = " << source << ";\n";
  };
  count("states", e.states);
  count("token_count", e.token_count);
  array("dense", "dense_actions", e.dense != nullptr);
  count("shift", static_cast<long>(e.shift));
  count("width", e.width);
  out << "    s.total = " << (e.total ? "true" : "false") << ";\n";
  array("run_index", "transition_state_index", true);
  array("run_tokens", "transition_tokens", true);
  array("run_actions", "transition_actions", true);
  array("any_actions", "any_actions", true);
  array("reductions", "reductions", true);
  count("reduction_count", e.reduction_count);
  array("on_terminal", "on_terminal", true);
  array("has_action", "has_action", true);
  count("error_token", e.error_token);
  count("eos_token", e.eos_token);
  count("goal_token", e.goal_token);
  count("recover_token", e.recover_token);
  array("names", "regex_tokens", e.names != nullptr);
  count("name_count", e.names ? e.name_count : 0);
  array("strings", "string_tokens", e.strings != nullptr);
  count("string_count", e.strings ? e.string_count : 0);
  array("productions", "productions", e.productions != nullptr);
  count("production_count", e.productions ? e.production_count : 0);
  array("cells", "lexer_cells", e.cells != nullptr);
  count("stride", e.stride);
  count("match_column", e.match_column);
  count("sol_column", e.sol_column);
  count("eol_column", e.eol_column);
  count("lexer_rows", e.lexer_rows);
  array("byte_class", "byte_class", true);
  out << "    s.anchored = " << (e.anchored ? "true" : "false") << ";\n";
  array("context_rows", "context_rows", e.context_rows != nullptr);
  count("context_count", e.context_rows ? e.context_count : 0);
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
  out << "value_type parser::engine::token_value(std::string_view kelp_text, int token) {\n";
  out << "  (void)kelp_text;\n  (void)token;\n";
  out << "  value_type kelp_result{};\n";
  if (const code_block* b = block("kelp_token_value")) {
    out << "  const std::string text(kelp_text);\n";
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
  out << "inline int parser::engine::actions(int red, int argc, const kelp_runtime::engine_args& args,\n";
  out << "                                   std::string& error) {\n";
  out << "  const auto argv = args.argv();\n  const auto argt = args.argt();\n";
  out << "  (void)argc;\n  (void)argv;\n  (void)argt;\n  (void)error;\n";
  out << "  switch (red) {\n";
  if (in_.productions)
    for (const production* p : in_.productions->productions) production_case(out, *p);
  out << "    default:\n      break;\n";
  out << "  }\n";
  out << "  return 0;\n";
  out << "}";
}

// A production without code whose only symbol is a non-terminal: $$ = $1 is where it stands.
bool embed_emitter::passes_value_on(const production& p) const {
  if (!p.code.empty() || p.has_scope != 0) return false;
  const token* null = in_.tokens ? in_.tokens->null : nullptr;
  std::size_t terminals = 0, nonterminals = 0;
  for (std::uint32_t i = 0; i < p.rhs_count(); ++i) {
    const token* t = p.rhs(i);
    if (!t || t == null) continue;
    if (t->terminal && !t->nullable)
      ++terminals;
    else
      ++nonterminals;
  }
  return nonterminals == 1 && terminals == 0;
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
  if (passes_value_on(p)) {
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
