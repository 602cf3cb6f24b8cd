// regex_parser: reads one regular expression with the LR tables that kelp generates from the
// expression grammar (regex/regex.bnf, compiled in from regex/regex_tables.inc) and calls the
// semantic action for every reduction. Its lexical rule is one token per character: the
// character c is token c, the end of the text (or a NUL) is EOS.
#pragma once

#include <string>
#include <vector>

#include "runtime/parser_tables.h"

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

  // 0 accepted; -1 unrecognised input; -2 unexpected input; -3 stack error (nesting too deep,
  // or terminals left over); otherwise the semantic action's code. On failure error() holds
  // the message.
  [[nodiscard]] int parse();
  const std::string& error() const { return error_; }

  // Index of the top of the terminal stack, -1 when empty.
  int tsp() const { return static_cast<int>(term_text_.size()) - 1; }

 private:
  void read_char();
  int lex();
  void pushterm(const std::string& text, int token);
  void popterm(int count);
  int get_action(int state, int token) const;
  const std::vector<char>& group_states() const;
  int fail(int code, const std::string& message);
  std::string input_marker() const;
  std::string terminal_text(int index) const;

  const parser_tables& tables_;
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

  std::size_t token_offset_ = 0;  // where the token read last starts
  int token_line_ = 1;
};
