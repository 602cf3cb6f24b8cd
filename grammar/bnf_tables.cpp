// Compiles in the generated table file. Its arrays are written as a generated C++ parser
// carries them (string tables as char * arrays), and with brace elision in the
// record arrays; those two warnings are silenced here.
#include "grammar/bnf_tables.h"

#include <cstddef>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wwrite-strings"
#pragma GCC diagnostic ignored "-Wmissing-braces"
#endif

namespace bnf_builtin {

#include "grammar/bnf_tables.inc"

static parser_tables linked() {
  parser_tables t;
  PARSER_TABLES_FROM_GLOBALS(t);
  return t;
}

}  // namespace bnf_builtin

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

const parser::lexer_index_data& bnf_builtin_lexer_index() { return bnf_builtin::regex_lex_index; }

const parser_tables& bnf_builtin_tables() {
  static const parser_tables tables = bnf_builtin::linked();
  return tables;
}
