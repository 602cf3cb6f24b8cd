/*
 * Turns the lexer index that a parser computes from the given tables into C++ source text. For its
 * one command, run builds a temporary parser, asks it for the index and prints three arrays, then
 * the record that names them. The arrays have to come first, and the record also names two lexer
 * tables that must already be declared in the same scope.
 */
#include "output/lexer_index_writer.h"

#include <cstddef>
#include <ostream>
#include <sstream>

#include "runtime/parser.h"
#include "support/text.h"

namespace {

const char* const marker = "cpp_regex_lex_index";

// int NAME[] = { ... }; sixteen values to a line.
void write_array(std::ostream& out, const std::string& indent, const char* name, const int* values,
                 std::size_t count) {
  out << indent << "int " << name << "[] = {";
  for (std::size_t i = 0; i < count; ++i) {
    // Breaks the line before each sixteenth value, so 40 values take lines of 16, 16 and 8.
    if (i % 16 == 0) out << "\n" << indent << "   ";
    out << strf(" %d,", values[i]);
  }
  out << "\n" << indent << "};\n";
}

}  // namespace

std::vector<std::string> lexer_index_writer::markers() { return {marker}; }

int lexer_index_writer::run(std::ostream& out, const std::string& command, const std::string&,
                            const std::string& indent) {
  if (command != marker) return 1;
  std::ostringstream quiet;
  parser p(quiet, nullptr, nullptr, &tables_);
  const parser::lexer_index_data x = p.lexer_index_now();
  // Tables without a usable lexer get a comment line in place of the record; the command still
  // counts as answered, so 0 is returned.
  if (x.rows <= 1 || x.columns <= 0 || !x.state_action || !x.state_match || x.stride <= 0) {
    out << indent << "// no lexer index: the tables have no lexer\n";
    return 0;
  }
  const std::size_t rows = static_cast<std::size_t>(x.rows);
  write_array(out, indent, "regex_lex_index_class_of", x.class_of, static_cast<std::size_t>(x.columns));
  out << indent << "\n";
  // Each row takes stride cells: 3 rows with a stride of 8 give 24 values.
  write_array(out, indent, "regex_lex_index_cells", x.cells, rows * static_cast<std::size_t>(x.stride));
  out << indent << "\n";
  write_array(out, indent, "regex_lex_index_byte_class", x.byte_class, 256);
  out << indent << "\n";
  out << indent << "const parser::lexer_index_data regex_lex_index = {\n";
  out << indent << "    regex_lex_state_action, regex_lex_state_match,\n";
  out << indent << strf("    %d, %d, %d, %d,\n", x.rows, x.columns, x.classes, x.stride);
  out << indent << "    regex_lex_index_class_of, regex_lex_index_cells, regex_lex_index_byte_class,\n";
  out << indent << strf("    %d, %d, %s};\n", x.sol_class, x.eol_class, x.anchored ? "true" : "false");
  return 0;
}
