// The checks of --lint: the places where the grammar format quietly reads something other than
// what its writer most likely meant (a misspelt non-terminal that became a terminal, an operator
// or an unterminated regular expression taken as a word, code where no code segment can begin
// or end, code that runs under another production's case). Each check returns warnings that
// point at a byte of the grammar text; the caller sorts and prints them. Nothing here changes
// the grammar or the compile.
#pragma once

#include <string>
#include <vector>

#include "grammar/bnf_reader.h"
#include "grammar/grammar.h"

struct lint_warning {
  int offset = 0;    // the byte of the grammar text the warning points at
  std::string text;  // the message, without place and "warning: "
};

// Lines and columns of a text, both counted from 1; a column counts bytes.
class line_index {
 public:
  explicit line_index(const std::string& text);
  int line(int offset) const;
  int column(int offset) const;

 private:
  std::vector<int> starts_;  // offset of the first byte of each line, ascending
};

// Edit distance in which inserting, deleting or replacing one character, or swapping two
// neighbours, is one edit each (optimal string alignment: no substring is edited twice).
int edit_distance(const std::string& a, const std::string& b);
// Whether word looks like a misspelling of name: the same but for case (both at least two
// characters long, and word not in capitals only, the usual spelling of a keyword), or one edit
// apart (the shorter at least three characters long), or two (the shorter at least six). A word
// equal to name does not.
bool looks_misspelt(const std::string& word, const std::string& name);

// The layout of code segments, from the text alone (so it also explains a file that the
// reader refused): a "{" that is not in column 1 where a segment could begin, a production line
// ending in "{" with code below it, a "}" in column 1 that ends a segment while a brace inside
// it is still open, and a segment whose braces close before a "}" in column 1 ends it.
std::vector<lint_warning> lint_layout(const std::string& text);

// The grammar as the default reader read it, with the places it kept: terminals that look like
// misspelt non-terminals, operators and unterminated regular expressions read as words, code
// written on a production line, non-terminals never reached from the goal or never completed,
// and productions without code that run the code of a production of another statement.
std::vector<lint_warning> lint_grammar(const std::string& text, const token_table& tokens,
                                       const production_table& productions, const reader_places& places);

// The language the output puts the code segments in.
enum class code_language { none, cpp, java };
struct lint_target {
  code_language language = code_language::none;
  std::string template_name;         // as the messages name it
  std::vector<std::string> markers;  // the template's marker commands: the named blocks it writes
};

// Code segments written in the other language: C++ (std::, #include, ->) for a Java template,
// Java (System.out, import java, public class) for a C++ one. One warning, at the first segment.
std::vector<lint_warning> lint_code_language(const std::string& text, const reader_places& places,
                                             const lint_target& target);

// The text with every byte inside a string or character literal or a comment of C++ or Java
// code replaced by a blank (line feeds stay), from first to last inclusive; other bytes as they
// are. Offsets into the result are offsets into text minus first.
std::string code_without_literals(const std::string& text, int first, int last);
