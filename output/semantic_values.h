// Typed semantic values in generated C++, for every template that carries them (embed, and vogue
// with a kelp_value_type block): the $ and @ references of a code segment, the case of one
// production over a stack of values, and the function that makes a terminal's value. The
// templates' own sections say where these go and what the stack and the function are called.
//
// In a production's code, $$ is the production's value and $1..$n the values of its symbols
// (NULL not counted); @k is the text of the k-th symbol when it is a terminal. A production
// without code gets $$ = $1 (an empty one a value-initialised value), never another
// production's code. Terminals' values are made from their texts when a reduction needs them;
// the stack holds the values of the non-terminals on the parser's stack, and every value is
// moved, never copied. Error recovery pops symbols without a reduction: either the host drops
// their values as it pops, or they stay on the stack, under the error token's place, until the
// production that holds the error token is reduced and drops them (the error token's record
// counts them).
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "grammar/grammar.h"

// One right-hand symbol that carries a value.
struct value_symbol {
  bool terminal = false;
  std::size_t index = 0;  // among the production's terminals, or among its non-terminals
  bool recovery = false;  // the error token of a kelp_error block (a terminal)
};

// A code segment with its $ and @ references replaced; a reference that the production does
// not have raises an error naming the grammar file and line.
struct value_references {
  std::string code;
  std::vector<bool> values_used;  // per symbol: $k appears
};
// How @k reads in the generated code: open, the terminal's index among the production's
// terminals, close (the default for an argv of std::string).
struct text_reference_form {
  std::string open = "argv[";
  std::string close = "]";
};
value_references substitute_references(const std::string& code, const std::vector<value_symbol>& symbols,
                                       const std::string& file_name, int first_line,
                                       const std::string& production,
                                       const text_reference_form& text_form = text_reference_form());

// The right-hand symbols of p that carry values: all but NULL. tokens may be null.
std::vector<value_symbol> value_symbols_of(const production& p, const token_table* tokens);
// A production without code whose only symbol is a non-terminal: $$ = $1 is where it stands, and
// its case does nothing.
bool passes_value_on(const production& p, const token_table* tokens);

// The first block with the tag; null when there is none (or no list).
const code_block* find_value_block(const code_block_list* blocks, const char* tag);
// A text without the white space at its ends.
std::string trimmed_text(const std::string& text);
// A C string literal's text: quotes, backslashes and every byte outside 32-126 escaped (three
// octal digits, so that no following digit joins the escape).
std::string c_literal(const char* text);

// What the generated code of one grammar draws on: where its code segments stand, and the
// names of the value stack (a std::vector of value_type) and of the function that makes a
// terminal's value from its text and token number.
struct value_code_input {
  const token_table* tokens = nullptr;
  std::string grammar_file_name;                // for #line and messages
  const std::string* grammar_source = nullptr;  // to find the lines of code segments; may be null
  std::string values;       // the value stack, as the cases name it
  std::string token_value;  // the function that makes a terminal's value
  text_reference_form text_form;  // how @k reads
  // The values that error recovery left under an error token are dropped by the case of the
  // production that holds it (they are counted on the token's record); without this the host
  // drops them as recovery pops.
  bool drops_recovered_values = false;
};

class value_code_writer {
 public:
  explicit value_code_writer(value_code_input input) : in_(std::move(input)) {}

  // The case of p in the switch of a semantic function of (red, argc, argv, argt, error) that
  // returns int: indent before the case label, two more blanks in its body.
  void production_case(std::ostream& out, const production& p, const std::string& indent) const;
  // The definition of the terminal-value function, head being its declarator
  // ("value_type NAME(const std::string& text, int token)", the text parameter named
  // text_parameter), with the kelp_token_value block's code when there is one, which sees the
  // text as a std::string named text; every line but the block's starts with indent, and the
  // last has no line feed.
  void token_value_function(std::ostream& out, const std::string& head, const code_block* block,
                            const std::string& indent = std::string(),
                            const std::string& text_parameter = "text") const;

 private:
  // The grammar file line of a code text that stands in the grammar source at or after line
  // from; fallback when it cannot be found.
  int code_line(const std::string& code, int from, int fallback) const;
  std::string line_directive(int line) const;

  value_code_input in_;
};
