// bnf_reader: the default grammar reader. A runtime parser runs over the grammar file with the
// built-in table set of the grammar-file grammar (grammar/bnf.bnf) and a context-aware lexer;
// its semantic function bnf_semantics turns the reductions into the token table, the
// production table and the named code blocks, through a value stack.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "grammar/grammar.h"
#include "runtime/parser.h"

// Where the reader found the parts of the grammar, as byte offsets into the text it read; for
// the checks of --lint, which point into the file. Filled only when a reader is given one, so
// an ordinary read keeps nothing of this.
struct reader_places {
  enum symbol_form { word, literal, regex, hex_character };  // literal: quoted or escaped
  struct symbol {
    int offset = -1;  // the symbol's first byte
    symbol_form form = word;
  };
  struct alternative {
    const production* made = nullptr;  // owned by the production table once added
    std::uint32_t statement = 0;       // production statements numbered from 1 in file order
    int lhs = -1;                      // the left-hand side written for it; -1 when continued
    int op = -1;                       // its operator; -1 after a "|"
    bool characters = false;           // "||=": one production per character, no symbols
    std::vector<symbol> rhs;           // parallel to the production's right-hand side
  };
  struct code_segment {
    int first = 0, last = 0;  // its first byte (the "{") and its last (the "}")
    std::string tag;          // the include tag of a named block; empty for a production's code
  };
  std::vector<alternative> alternatives;  // in the order built
  std::vector<code_segment> code;         // in file order
};

// The counters the reader runs with; the caller takes them from the command line.
struct bnf_reader_options {
  int c_option = 0;     // -c: tokens from 256, one-character names take their character code
  int transitions = 0;  // -Cx: print the reader's transitions
  int parse_tree = 0;   // -Cp: print the reader's parse tree
  int lex_debug = 0;    // -Ct (-CM): the reader's scanner trace level
  int debug_level = 0;  // -G
  bool quiet = false;   // a failed read leaves its text in error() without printing it
  reader_places* places = nullptr;  // filled during the read when given
};

class bnf_reader {
 public:
  // Semantic result codes of a failed read (the parser's own codes are negative).
  enum result_code {
    duplicate_production = 1,
    duplicate_production_with_code = 2,
    missing_lhs = 3,
    duplicate_character_production = 4,
    null_lhs = 5,
    eos_lhs_or_blank_escaped_word = 6,
    blank_quoted_text = 7
  };

  explicit bnf_reader(const bnf_reader_options& options);
  // The tables the reader runs on; the built-in set unless given (tests use other sets).
  bnf_reader(const bnf_reader_options& options, const parser_tables& tables);
  bnf_reader(const bnf_reader&) = delete;
  bnf_reader& operator=(const bnf_reader&) = delete;

  // Reads the whole grammar. 0 when it was read; otherwise the parser's or the semantic
  // code, after "\n", the error text and "\n" have been printed.
  [[nodiscard]] int read(std::istream& in);

  // The semantic function of the reader's parser, for reduction red of the grammar-file
  // grammar (1 to 38).
  int bnf_semantics(int red, int argc, const std::string* argv, token_info* const* argt, std::string& error);

  token_table& tokens() { return tokens_; }
  production_table& productions() { return productions_; }
  code_block_list& code_blocks() { return code_blocks_; }
  const std::string& error() const { return parser_.error; }
  // Every character of the grammar file the parser read.
  const std::string& text() const { return *parser_.text; }

 private:
  enum value_kind { symbol_value = 2, operator_value = 3, production_value = 5, code_value = 6 };

  struct value {
    int kind = symbol_value;
    std::string text;
    std::shared_ptr<token_info> position;  // of the symbol in the file; may be null
    int op = 0;                             // operator code: 2 "::=", "=", "|"; 1 "||="
    std::unique_ptr<production> made;       // a production not yet added
    bool regex = false;
    bool literal = false;    // quoted text or escaped word: never a keyword
    bool has_code = false;   // hexadecimal character: code holds its character code
    bool inherited = false;  // the left-hand side of a statement that wrote none
    int code = 0;
  };

  void push_symbol(const std::string& text, const token_info* position, bool regex, bool literal);
  bool top_is(int kind, std::size_t depth = 0) const;
  value pop();
  // The token of a symbol: found or created by name; under -c a one-character name, or a
  // hexadecimal character, is numbered by its character code. Sets origin when it has none.
  token* token_for(const std::string& text, const std::shared_ptr<token_info>& position, bool has_code, int code);
  // The error display of a symbol: its line (read to its end) and a line of carets under it.
  std::string error_display(const token_info* position);
  int fail(std::string& error, const std::string& message, const token_info* position, int code);
  // Adds p, or leaves the duplicate report in error and returns false.
  bool add_production(std::unique_ptr<production>& p, std::string& error);
  int add_statement(std::string& error, int duplicate_code, const std::string* code);
  int build_alternative(std::string& error);
  // The places of an alternative, when they are kept: its symbols, and the left-hand side and
  // operator values it was built with (null when it has none of its own).
  void note_alternative(const production* made, const std::vector<value>& symbols, const value* lhs,
                        const value* op, bool characters);

  bnf_reader_options options_;
  parser parser_;
  token_table tokens_;
  production_table productions_;
  code_block_list code_blocks_;
  bool first_production_ = true;
  std::string lhs_text_;                    // the current left-hand side; empty at the start
  std::shared_ptr<token_info> lhs_position_;
  std::vector<value> values_;
  std::uint32_t statements_ = 0;  // production statements ended so far (for places)
};
