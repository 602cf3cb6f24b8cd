// Compiles in the generated table file. Its arrays are written as a generated C++ parser
// carries them (string tables as char * arrays), and with brace elision in the record arrays;
// those two warnings are silenced here.
#include "regex/regex_grammar.h"

#include <cstddef>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#pragma GCC diagnostic ignored "-Wmissing-braces"
#endif

namespace regex_builtin {

#include "regex/regex_tables.inc"

static parser_tables linked() {
  parser_tables t;
  PARSER_TABLES_FROM_GLOBALS_WITHOUT_LEXER(t);
  return t;
}

}  // namespace regex_builtin

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

const parser_tables& regex_builtin_tables() {
  static const parser_tables tables = regex_builtin::linked();
  return tables;
}

int regex_max_productions() { return regex_builtin_tables().max_productions; }

std::string regex_production_text(int production) {
  const parser_tables& t = regex_builtin_tables();
  if (production <= 0 || production >= t.max_productions || !t.productions[production]) return "";
  return t.productions[production];
}

int regex_production_terminals(int production) {
  const parser_tables& t = regex_builtin_tables();
  if (production <= 0 || production >= t.max_reductions) return 0;
  return t.reductions[production].terminals;
}

std::string regex_token_name(int token) {
  const parser_tables& t = regex_builtin_tables();
  if (token < 0 || token >= t.max_string_tokens || !t.string_tokens[token]) return "";
  return t.string_tokens[token];
}
