// regex_parser: reads one regular expression and calls the semantic action for every
// reduction of the expression grammar (regex/regex.bnf), in the order in which an LR parser
// of that grammar reduces: bottom-up, left to right, each production after its parts.
//
// This parser is written by hand for the grammar; the production numbers, the terminal stack
// handed to the actions, the lexical rule and the error texts are those of the table-driven
// form, which replaces it once kelp generates the tables from regex.bnf (with -c and -y).
#pragma once

#include <string>
#include <vector>

// reduction, argc, argv (argc texts, then the lookahead's), argt (token numbers), error text,
// user context. 0 goes on; anything else stops the parse with that code.
using regex_semantic_function = int (*)(int reduction, int argc, const std::string* argv, const int* argt,
                                        std::string& error, int context);

class regex_parser {
 public:
  // Parentheses nested deeper than this are rejected with a message, code -3.
  static constexpr int max_nesting = 1000;

  // Above debug level 2 every character read and every terminal pushed or popped is traced.
  regex_parser(std::string text, regex_semantic_function semantics, int context, int debug = 0);

  // 0 accepted; -2 unexpected input; -3 stack error (nesting too deep, or terminals left
  // over); otherwise the semantic action's code. On failure error() holds the message.
  [[nodiscard]] int parse();
  const std::string& error() const { return error_; }

  // Index of the top of the terminal stack, -1 when empty.
  int tsp() const { return static_cast<int>(term_text_.size()) - 1; }

 private:
  struct stop {
    int code;
  };

  void read_char();
  int lex();
  void advance();
  void pushterm(const std::string& text, int token);
  void popterm(int count);
  void reduce(int production);
  [[noreturn]] void unexpected();
  [[noreturn]] void fail(int code, const std::string& message);
  std::string input_marker() const;
  std::string terminal_text(int index) const;

  void parse_regex(int depth, int closer);
  void parse_alternation(int depth, int closer);
  void parse_concatenation(int depth, int closer);
  void parse_quantified(int depth, int closer);
  void parse_meta(int depth);
  void parse_list();
  void parse_list_spec();
  void parse_list_character();
  void parse_class();
  void parse_character();
  void parse_hex_digit();

  std::string text_;
  regex_semantic_function semantics_;
  int context_;
  int debug_level_;
  std::string error_;

  std::vector<std::string> term_text_;  // the terminal string stack
  std::vector<int> term_token_;         // the terminal token stack, parallel to it

  std::size_t position_ = 0;  // offset of the next byte to read
  int current_ = -1;          // the current character; -1 at end of input
  std::size_t current_offset_ = 0;
  int line_ = 1;
  bool after_line_feed_ = false;

  int token_ = 0;  // the current token (the lookahead)
  std::size_t token_offset_ = 0;
  int token_line_ = 1;
};
