// The parts of the table sections that every source form writes alike: the rows, their
// comments and column headers, and the wrapping of long rows. Each form (C++, Java) writes its
// own declaration lines and record syntax around them.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "grammar/grammar.h"
#include "output/block_writer.h"
#include "output/transition_runs.h"
#include "runtime/parser_tables.h"

// One element of a wrapped row and the width the layout counts for it.
struct row_cell {
  std::string text;
  std::size_t width;
};
// indent + prefix, then the cells; before a cell that would pass column 119 (the indent not
// counted) break the line and align under the first cell. No line feed at the end.
void write_wrapped_row(std::ostream& out, const std::string& indent, const std::string& prefix,
                       const std::vector<row_cell>& cells);

// A C++ compiler joins the line after a // comment that ends in a backslash (blanks after it
// count as the end) onto the comment. The text of such a comment is followed by the mark
// comment_end_mark, so that the comment never ends there; the table reader skips the mark with
// the rest of the comment. Every other text comes back unchanged.
extern const char* const comment_end_mark;
bool ends_in_backslash(const std::string& text);
std::string comment_text(const std::string& text);

// Which language a text of generated source is written for.
enum class source_language { cpp, java };
// A free text (a file name, the command line, a production) after "//" in generated source:
// every byte below 32 but tab, and 127, in its escape_whitespace form, so that no line ends or
// starts inside the comment; in Java a backslash before u also becomes \x5C (javac reads \uXXXX
// in comments too); and the end mark of comment_text after a last backslash. A text without such
// bytes comes back as comment_text gives it.
std::string line_comment_text(const std::string& text, source_language language);
// In Java, the text of a grammar listing line with each backslash before u written as \x5C.
std::string java_safe_comment(const std::string& text);
// A text between the double quotes of a C++ or Java string literal: a double quote or backslash
// gets a backslash, line feed, tab and carriage return are \n \t \r, any other byte below 32 and
// 127 a three-digit octal escape (one that ends by itself in both languages). Bytes above 127
// stay as they are.
std::string string_literal_text(const std::string& text);
// A text where generated source needs a name (the Java class, the CUP package and parser): a
// letter, digit, _, $, . or a byte above 127 stays, anything else becomes _, so that the name
// can never end the declaration it stands in.
std::string source_name_text(const std::string& text);

struct cpp_emitter_input {
  const parser_tables* tables = nullptr;
  // The runs of tables' sections 2 and 3 when the set does not hold them; null reads the set's.
  const transition_runs* transitions = nullptr;
  const token_table* tokens = nullptr;            // in table order; goal may be null
  const production_table* productions = nullptr;  // for the case labels; may be null
  std::string grammar_file_name;                  // as the driver recorded it ("<none>" with -O)
  const std::string* grammar_source = nullptr;    // null when the reader kept no source text
};
using table_section_input = cpp_emitter_input;

class table_sections {
 public:
  explicit table_sections(const table_section_input& input);

 protected:
  // The define name of a token number; the number itself when no token has it.
  std::string define_of(int id) const;
  const token* token_of(int id) const;
  // The printable name of an input token.
  std::string printable_of(const token_text& entry) const;

  // The rows of transition_tokens (define names) or transition_actions, one per state 0..N.
  void write_transition_rows(std::ostream& out, const std::string& indent, bool actions) const;
  // The index values after the array header, up to and including the line feed that ends them.
  void write_state_index_rows(std::ostream& out, const std::string& indent) const;
  // The entries of string_tokens or regex_tokens.
  void write_token_string_rows(std::ostream& out, const std::string& indent, bool regex) const;
  void write_production_rows(std::ostream& out, const std::string& indent) const;
  // The reduction records: "    /*%5d */" and after it opening, the sign, then
  // "%s, %d, %d" (the token's define name, states, terminals) and closing.
  void write_reduction_rows(std::ostream& out, const std::string& indent, const char* opening,
                            const char* closing) const;
  // Everything after the regex_lex_state_action header and after the regex_lex_state_match
  // header, up to the closing brace line.
  void write_lexer_action_rows(std::ostream& out, const std::string& indent) const;
  void write_lexer_match_rows(std::ostream& out, const std::string& indent) const;
  // Everything after the context_lex_state header up to the closing brace line; empty_line is
  // the form's text for a table without context lexer.
  void write_context_rows(std::ostream& out, const std::string& indent, const char* empty_line) const;

  table_section_input input_;
  const parser_tables& t_;
  const transition_runs* runs_ = nullptr;  // sections 2 and 3

 private:
  // The name cell and comment texts beside a lexer row, for a match token number; texts is
  // room for the comment.
  void write_match_cell(block_writer& w, int match) const;
  void write_match_line(block_writer& w, const std::string& I, int s, int match, const char* open,
                        std::string& texts) const;

  std::vector<const token*> by_number_;  // by id: the first token of each number, in table order
  std::shared_ptr<const transition_runs> own_runs_;  // the set's own, when the input has none
};
