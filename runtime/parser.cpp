// The runtime parser: construction, table binding, token names and the text helpers that the
// scanner (scanner.cpp), the parse loop (parse_loop.cpp) and the stacks with their traces
// (terminal_stack.cpp) share.
// These files are embedded as text in generated C++ parsers (see parser.h): they depend on the
// standard library only and write only to the given stream.
//
// Tables from outside (a loaded source file) are not trusted: every table index is checked,
// and a table that points outside itself ends the parse as an internal error rather than
// reading out of bounds.

#include "parser.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>

std::string parser::fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string result;
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
    result.assign(small, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    result.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&result[0], result.size(), format, again);
    result.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return result;
}

std::string parser::escape_whitespace(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (const char ch : text) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u == '\n') {
      result += "\\n";
    } else if (u == '\t') {
      result += "\\t";
    } else if (u == '\r') {
      result += "\\r";
    } else if (u < 32 || u > 126) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
      result += buffer;
    } else {
      result += ch;
    }
  }
  return result;
}

// ---- construction and tables

parser::parser(std::ostream& out, parser_semantic_fn semantic_function,
               parser_lex_fn lexical_function, const parser_tables* compiled)
    : lex(std::move(lexical_function)),
      semantics(std::move(semantic_function)),
      out_(&out),
      compiled_(compiled) {
  terminal_stack.reserve(128);
  terminal_token.reserve(128);
  init();
}

parser::~parser() { release_terminals(); }

void parser::link() { link(compiled_ ? *compiled_ : parser_tables()); }

void parser::link(const parser_tables& tables) {
  static_cast<parser_tables&>(*this) = tables;
  actions_.built = false;
  lexer_.built = false;
  engine_.reset();
}

void parser::init() {
  c = eof;
  tsp = -1;
  lex_token = -2;
  error.clear();
  opt_whitespace = ws_skip_all;
  opt_transitions = 0;
  opt_parse_tree = 0;
  opt_lex_debug = ldl_nothing;
  link();
  line = ioline = 1;
  ret = 0;
  input = nullptr;
  cpos = 0;
  sol = eol = 0;
  flush_unget_buffer();
  text = std::make_shared<std::string>();
  text->reserve(1000000);
  tin = token_info(text);
}

void parser::destroy() {
  popterm(tsp + 1);
  release_terminals();
  stx.clear();
  init();
}

std::string parser::token_name(int token) const {
  if (!regex_tokens || token < 0 || token >= max_regex_tokens || !regex_tokens[token]) return "";
  return regex_tokens[token];
}

std::string parser::token_string(int token) const {
  if (!string_tokens || token < 0 || token >= max_string_tokens || !string_tokens[token])
    return "";
  return string_tokens[token];
}

std::string parser::printable(int ch) const {
  if (ch == eof) return "EOF";
  if (ch == (regex_lex_SOL >= 0 ? regex_lex_SOL : 256)) return "^SOL";
  if (ch == (regex_lex_EOL >= 0 ? regex_lex_EOL : 257)) return "EOL$";
  if (ch >= 32 && ch <= 126) return std::string(1, static_cast<char>(ch));
  return fmt("\\x%02X", static_cast<unsigned>(ch));
}
