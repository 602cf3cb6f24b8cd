/*
 * Generates the C++ that carries typed values through a parser's reductions. value_symbols_of
 * numbers the right-hand symbols of a production, and substitute_references uses these numbers to
 * rewrite $ and @ in its code and to record which values the code reads. production_case then
 * prints a switch case that fetches just those values, runs the code, pops the operands and pushes
 * the result. The number of values popped must match the non-terminals of the production, or later
 * cases would read the wrong stack entries.
 */
#include "output/semantic_values.h"

#include <cctype>
#include <cstdio>
#include <ostream>
#include <utility>

#include "output/table_sections.h"
#include "output/template_engine.h"
#include "support/diagnostics.h"
#include "support/text.h"

// A null text gives an empty literal, the same as an empty one.
std::string c_literal(const char* text) {
  std::string out = "\"";
  if (text) {
    for (const char* p = text; *p; ++p) {
      // Unsigned, so that a byte above 127 is not negative: 0xC3 is then printed as \303, and the
      // four characters fit the buffer.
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

std::string trimmed_text(const std::string& text) {
  std::size_t from = 0, to = text.size();
  while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
  return text.substr(from, to - from);
}

// The result points to a block of the list and is not owned by the caller.
const code_block* find_value_block(const code_block_list* blocks, const char* tag) {
  if (blocks)
    for (const code_block* b : *blocks)
      if (b->tag == tag) return b;
  return nullptr;
}

// Skips NULL before numbering, so $k counts only the symbols listed here. Terminals and
// non-terminals have separate counters: for expr + term the indexes are 0, 0 and 1.
std::vector<value_symbol> value_symbols_of(const production& p, const token_table* tokens) {
  const token* null_token = tokens ? tokens->null : nullptr;
  const token* recover_token = tokens ? tokens->recover : nullptr;
  std::vector<value_symbol> symbols;
  std::size_t terminals = 0, nonterminals = 0;
  for (std::uint32_t i = 0; i < p.rhs_count(); ++i) {
    const token* t = p.rhs(i);
    if (!t || t == null_token) continue;
    value_symbol s;
    // A terminal marked nullable is numbered with the non-terminals, and so takes a place on the
    // value stack.
    s.terminal = t->terminal && !t->nullable;
    s.index = s.terminal ? terminals++ : nonterminals++;
    s.recovery = s.terminal && t == recover_token;
    symbols.push_back(s);
  }
  return symbols;
}

// Such a case would pop one value and push the same one back. A scoped production is excluded
// because it pops its values and pushes none.
bool passes_value_on(const production& p, const token_table* tokens) {
  if (!p.code.empty() || p.has_scope != 0) return false;
  const std::vector<value_symbol> symbols = value_symbols_of(p, tokens);
  return symbols.size() == 1 && !symbols[0].terminal;
}

value_references substitute_references(const std::string& code, const std::vector<value_symbol>& symbols,
                                       const std::string& file_name, int first_line,
                                       const std::string& production, const text_reference_form& text_form) {
  value_references r;
  r.values_used.assign(symbols.size(), false);
  int line = first_line;
  const std::size_t n = code.size();
  // Captures line by reference, so the message gives the line reached at the moment of failure.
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
      // A line comment stops before its line feed, which the main loop then copies and counts; a
      // block comment is taken whole, so its line feeds are counted here. An unclosed one runs to
      // the end of the code.
      const std::size_t stop = block ? code.find("*/", i + 2) : code.find('\n', i + 2);
      const std::size_t to = stop == std::string::npos ? n : (block ? stop + 2 : stop);
      for (std::size_t k = i; k < to; ++k) line += code[k] == '\n' && k != i ? 1 : 0;
      r.code.append(code, i, to - i);
      i = to;
      continue;
    }
    // A ' straight after a letter or digit, as in 1'000, is a digit separator; taking it for a
    // quote would hide the references that follow.
    const bool quote = ch == '"' || (ch == '\'' && !(i > 0 && std::isalnum(static_cast<unsigned char>(code[i - 1]))));
    if (quote) {
      std::size_t k = i + 1;
      while (k < n && code[k] != ch && code[k] != '\n') k += code[k] == '\\' ? 2 : 1;
      // A backslash skips two characters, so one at the very end of the code leaves k at n + 1.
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
          // Holding the number at 1000000 keeps a long run of digits from overflowing and wrapping
          // round to a valid reference.
          if (number > 1000000) number = 1000000;
          ++k;
        }
        if (number < 1 || number > symbols.size()) fail(ch == '$' ? "$" : "@", number);
        const value_symbol& s = symbols[number - 1];
        if (ch == '@') {
          if (!s.terminal)
            throw app_exception(strf("%s:%d: @%lu names a non-terminal, which has no text: %s",
                                     file_name.c_str(), line, number, production.c_str()));
          r.code += text_form.open + std::to_string(s.index) + text_form.close;
        } else {
          r.values_used[number - 1] = true;
          // A terminal's variable carries the $ number, a non-terminal's the index on the stack:
          // in expr + term, $2 becomes kelp_t2 and $3 becomes kelp_v[1].
          r.code += s.terminal ? strf("kelp_t%lu", number) : strf("kelp_v[%zu]", s.index);
        }
        i = k;
        continue;
      }
    }
    // A $ or @ without a digit or second $ after it also lands here and is copied unchanged.
    r.code += ch;
    ++i;
  }
  return r;
}

// Skips to the start of line from, takes the first match at or after it, and counts the line feeds
// before the match. Starting there keeps an equal code text higher up from being found.
int value_code_writer::code_line(const std::string& code, int from, int fallback) const {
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

std::string value_code_writer::line_directive(int line) const {
  return strf("#line %d %s\n", line, c_literal(fold_path_separators(in_.grammar_file_name).c_str()).c_str());
}

// The generated function returns a value-initialised kelp_result when there is no block. The
// (void) lines keep unused parameters from raising warnings.
void value_code_writer::token_value_function(std::ostream& out, const std::string& head, const code_block* block,
                                             const std::string& I, const std::string& text_parameter) const {
  out << I << head << " {\n";
  out << I << "  (void)" << text_parameter << ";\n" << I << "  (void)token;\n";
  out << I << "  value_type kelp_result{};\n";
  if (block) {
    if (text_parameter != "text") out << I << "  const std::string text(" << text_parameter << ");\n";
    // The block's text stands in the grammar after its tag line and the "{" line.
    int line = 1;
    if (in_.grammar_source) {
      const std::size_t tag = in_.grammar_source->find("kelp_token_value");
      const std::size_t body = tag == std::string::npos ? tag : in_.grammar_source->find(block->code, tag);
      if (body != std::string::npos)
        for (std::size_t k = 0; k < body; ++k) line += (*in_.grammar_source)[k] == '\n' ? 1 : 0;
    }
    // With an empty symbol list $$ is the one reference allowed; $1 or @1 raises an error.
    const value_references r = substitute_references(block->code, {}, in_.grammar_file_name, line, "kelp_token_value");
    out << I << "  {\n" << line_directive(line) << r.code << "\n" << I << "  }\n";
  }
  out << I << "  return kelp_result;\n";
  out << I << "}";
}

// Prints in a fixed order: drop recovered values, check the stack, fetch operands, compute the
// result, pop, push. The result has to exist before the pops, because kelp_v points into the
// stack.
void value_code_writer::production_case(std::ostream& out, const production& p, const std::string& I) const {
  const std::vector<value_symbol> symbols = value_symbols_of(p, in_.tokens);
  std::size_t terminals = 0, nonterminals = 0;
  for (const value_symbol& s : symbols) ++(s.terminal ? terminals : nonterminals);
  const std::string B = I + "  ";  // the body
  const std::string& values = in_.values;
  const std::string text = production_text(p);
  const bool discard = p.has_scope != 0;
  const bool has_code = !p.code.empty();
  // $$ = $1 where $1 is the only non-terminal: its value is already where $$ goes.
  if (passes_value_on(p, in_.tokens)) {
    out << I << "case " << p.id << ":  // " << line_comment_text(text, source_language::cpp) << "\n"
        << B << "return 0;\n";
    return;
  }
  value_references r;
  r.values_used.assign(symbols.size(), false);
  if (has_code) {
    const int line = code_line(p.code, static_cast<int>(p.line), static_cast<int>(p.line) + 1);
    r = substitute_references(p.code, symbols, in_.grammar_file_name, line, text, in_.text_form);
    r.code = line_directive(line) + r.code;
  } else if (!symbols.empty()) {
    // The default $$ = $1 reads only the first value; the values of further non-terminals are
    // popped unused.
    r.values_used[0] = true;
  }
  out << I << "case " << p.id << ": {  // " << line_comment_text(text, source_language::cpp) << "\n";
  // The values of the symbols that recovery popped lie under the error token's place, below the
  // values of the non-terminals after it; from the last error token to the first.
  std::size_t after = 0;
  // Take x error y with non-terminals x and y and two popped values p: the stack ends in x p p y,
  // after is 1, so the erase ends one below the top and leaves x y. Going from last to first means
  // an earlier error token need not count values already erased.
  for (std::size_t k = symbols.size(); k-- > 0;) {
    if (!symbols[k].terminal) ++after;
    if (!symbols[k].recovery || !in_.drops_recovered_values) continue;
    out << B << strf("if (const std::size_t kelp_popped = static_cast<std::size_t>(argt[%zu]->recovered_symbols)) {\n",
                     symbols[k].index);
    out << B << strf("  if (%s.size() < %zu + kelp_popped) {\n", values.c_str(), after);
    out << B << "    error = \"internal error, the value stack is shorter than a production\";\n";
    out << B << "    return -3;\n" << B << "  }\n";
    out << B << strf("  const auto kelp_to = %s.end() - %zu;\n", values.c_str(), after);
    out << B << strf("  %s.erase(kelp_to - static_cast<std::ptrdiff_t>(kelp_popped), kelp_to);\n", values.c_str());
    out << B << "}\n";
  }
  // Without this check the subtraction that places kelp_v would wrap round on a short stack.
  if (nonterminals > 0) {
    out << B << strf("if (%s.size() < %zu) {\n", values.c_str(), nonterminals);
    out << B << "  error = \"internal error, the value stack is shorter than a production\";\n";
    out << B << "  return -3;\n" << B << "}\n";
  }
  bool uses_stack = false;
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    if (!r.values_used[k]) continue;
    if (symbols[k].terminal)
      out << B << strf("value_type kelp_t%zu = %s(argv[%zu], argt[%zu]->token);\n", k + 1, in_.token_value.c_str(),
                       symbols[k].index, symbols[k].index);
    else
      uses_stack = true;
  }
  // Points to the first operand: with 5 values on the stack and 2 non-terminals it is data() + 3.
  // It is taken after the erase above, which moves the values.
  if (uses_stack)
    out << B << strf("value_type* const kelp_v = %s.data() + (%s.size() - %zu);\n", values.c_str(), values.c_str(),
                     nonterminals);
  if (has_code) {
    out << B << "value_type kelp_result{};\n";
    // The code runs inside a lambda, so a return in it ends only the lambda and the pops and the
    // push still take place. The line feed after the brace lets the #line directive start its own
    // line.
    out << B << "const int kelp_status = [&]() -> int {\n" << r.code << "\n" << B << "  return 0;\n" << B << "}();\n";
  } else if (symbols.empty()) {
    out << B << "value_type kelp_result{};\n";
  } else if (symbols[0].terminal) {
    out << B << "value_type kelp_result(std::move(kelp_t1));\n";
  } else {
    out << B << "value_type kelp_result(std::move(kelp_v[0]));\n";
  }
  // Popped one by one: pop_back stays inline where a ranged erase is a call.
  if (nonterminals == 1)
    out << B << values << ".pop_back();\n";
  else if (nonterminals > 1)
    out << B << strf("for (int kelp_k = 0; kelp_k < %zu; ++kelp_k) %s.pop_back();\n", nonterminals, values.c_str());
  if (discard)
    out << B << "(void)kelp_result;  // a scoped production leaves no symbol\n";
  else
    out << B << values << ".push_back(std::move(kelp_result));\n";
  // The code's status is returned only once the stack is up to date, even when it reports a
  // failure.
  out << B << (has_code ? "return kelp_status;\n" : "return 0;\n");
  out << I << "}\n";
}
