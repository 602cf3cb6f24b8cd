// Reads a parser table set back from generated C++ source: a small C-like tokeniser picks out
// the #define lines and the initialised declarations that the C++ emitter writes and ignores
// everything else, so a whole generated program can be loaded. Every array read is kept in the
// table set's storage with its own_ flag set.
#pragma once

#include <istream>
#include <map>
#include <string>

#include "runtime/parser_tables.h"

// Token codes of read_source_token. The single characters line feed, '#', ',', '=', '{' and
// '}' are their own codes.
constexpr int source_end = 0;
constexpr int source_string = 300;  // text is the decoded contents
constexpr int source_sign = 301;    // a lone + or -
constexpr int source_number = 302;  // optional sign and decimal digits
constexpr int source_ident = 303;
constexpr int source_other = 999;   // a run of other characters: "[]", "*", ";", "(" ...

// What the reader takes from the command line.
struct table_source_options {
  int debug_level = 0;  // above 0 the reader's debug lines; above 9 also every character read
};

class table_source_reader {
 public:
  explicit table_source_reader(parser_tables& tables, const table_source_options& options = {})
      : tables_(tables), options_(options) {}

  // Reads the whole stream and fills the table set. Returns 0; errors are raised.
  int load_cpp(std::istream& in);
  int load_cpp_text(std::string text);

  // Every define read, by name.
  const std::map<std::string, int>& defines() const { return defines_; }
  // The APP_NAME define's text cut to 31 characters; empty when the file has none.
  const std::string& app_name() const { return app_name_; }

  // The tokeniser, exposed for tests: start() then read_source_token() until source_end.
  void start(std::string text);
  int read_source_token();
  const std::string& token_text() const { return text_; }
  int line() const { return line_; }

 private:
  int get_char();
  int peek() const;
  int next_skip_lf();
  int number_value(const std::string& text) const;
  // The value of the current token: a number, or a define; false when it is neither.
  bool value_of_current(int& value) const;

  void get_define();
  int get_int_value();
  std::vector<int> get_int_array(long long n);
  std::vector<reduction> get_reductions(long long n);
  std::vector<std::string> get_string_array(long long n);
  std::vector<::token_text> get_token_text(long long n);
  void open_array(const char* decl, long long n, bool bracket_read, const char* example);
  // How one kind of array declaration appears in the messages and the debug line.
  struct array_kind {
    const char* decl;          // the declaration's type as written: "int ", "char *" ...
    const char* example;       // the declaration the not-an-array message suggests
    bool bracket_read;         // the caller has read the "[]"
    bool placeholder;          // an empty array is written with one placeholder element
    const char* trace;         // the debug line's head
    const char* end_decl;      // the end checks' subject: end_decl, the name, end_brackets
    const char* end_brackets;
    const char* reader;        // the reader (a __PRETTY_FUNCTION__ text) named as the place of the debug line and end faults
  };
  template <class T, class Read>
  std::vector<T> read_array(const array_kind& kind, long long n, Read read_element);

  parser_tables& tables_;
  table_source_options options_;
  std::string data_;
  std::size_t pos_ = 0;  // next byte of data_ to read
  int c_ = -1;           // the current character, -1 at end of input
  int line_ = 1;
  int column_ = 1;
  int code_ = source_end;
  std::string text_;
  std::string name_;  // the declaration being read
  std::map<std::string, int> defines_;
  std::string app_name_;
  std::map<std::string, long long> lengths_;  // arrays read, by name, and their lengths
};

// Checks that what a loaded table set holds can be run: of the parser tables and of the lexer
// tables, each group the file holds any part of is complete, and every index, state and
// production number in them is in range. A set with neither group (tokens and productions
// only) passes. Raises a message naming the first fault.
void check_table_set(const parser_tables& tables);
// Before a parse: the set holds the parser and the lexer tables, and passes check_table_set.
void check_parse_tables(const parser_tables& tables);

// Loads a table set by file type: ".cpp" by the C++ reader, ".java" and ".joos" by
// joos_reader (null: the joos data files reader). Returns 0; errors are raised. app_name
// receives the APP_NAME of a C++ file or the app_info of the data files (unchanged when a C++
// file has none).
using joos_reader = int (*)(const std::string& file_name, parser_tables& tables, std::string& app_name);
int load_table_set(const char* file_name, parser_tables& tables, std::string& app_name,
                   const table_source_options& options, joos_reader joos = nullptr);
