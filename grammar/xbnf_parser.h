// xbnf_parser: the hand-written, table-free grammar reader selected with -O. It scans the
// grammar file word by word, collects the words of each line and turns every finished line into
// productions; with -X it adds the productions of the * + - ? suffixes. Every error throws
// app_exception; the caller hands the three filled containers to the automaton.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "grammar/grammar.h"

class xbnf_parser {
 public:
  // in may be null (then the input is empty). c_option and x_option are the -c and -X
  // counters: with -c the tokens are numbered from 256 and one-character names take their
  // character code; with -X suffixed words add extension productions. debug is the -G level:
  // above 1 each word is echoed, above 2 each character read.
  xbnf_parser(std::istream* in, int c_option, int x_option, int debug = 0);

  // Reads the whole input. Returns only on success; every error throws.
  void parse();
  // The next word of the input (empty at a line end, at the end of input, or for an empty
  // quoted text); sets the word flags below.
  std::string get_word();
  // Takes one non-empty word into the line state.
  void parse_bnf(const std::string& word);
  // Numbers and appends p, or throws the duplicate report when an equal production exists.
  void add_production(std::unique_ptr<production> p);

  token_table& tokens() { return tokens_; }
  production_table& productions() { return productions_; }
  code_block_list& code_blocks() { return code_blocks_; }

 private:
  struct line_word {
    std::string text;
    bool regex = false;
  };

  void next_char();
  // The token named name, created if new; under -c a one-character name takes its code.
  token* token_named(const std::string& name);
  void build_productions();
  void add_extension_productions(const std::vector<line_word>& rhs);
  void reset_line_state();

  std::istream* in_;
  int c_option_;
  int x_option_;
  int debug_;

  int c_ = -1;            // current character 0..255, -1 at the end of input
  int line_ = 1;          // line of the current character
  int column_ = 1;        // column of the current character, 1 for the first of a line
  int word_column_ = 1;   // column at which the last word began

  int escapes_ = 0;       // escapes of the last word other than \n \r \t
  bool word_regex_ = false;
  bool word_code_ = false;
  int empty_words_ = 0;   // consecutive empty words just before the last one

  std::vector<line_word> words_;  // left-hand side, then the right-hand words
  int line_part_ = 0;     // 0 expecting the left-hand side, 1 the operator, 2 right-hand side
  std::string operator_word_;
  std::string lhs_word_;
  std::uint32_t production_line_ = 0;
  std::uint32_t null_count_ = 0;  // right-hand words equal to NULL
  bool bar_ended_ = false;        // a "|" has just ended an alternative
  bool first_production_ = true;
  production* last_production_ = nullptr;  // what a following code segment attaches to

  token_table tokens_;
  production_table productions_;
  code_block_list code_blocks_;
};
