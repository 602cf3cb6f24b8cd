// The descent below mirrors the grammar production by production. Left-recursive lists
// (alternation, concatenation, list_spec, literal_string) are loops that reduce after each
// element, which gives the LR reduction order; the lookahead token is always read before a
// reduction, so the production's terminals stand right below it on the terminal stack.
// Where the LR state could still shift (quantified ::= meta, alternation, class_name,
// list_character ::= character, regex) the lookahead is checked before reducing, as the
// LR parser does; elsewhere the reduction comes first, as it does for a state that reduces
// on any token.
#include "regex/regex_parser.h"

#include <cstring>

#include "regex/regex_grammar.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

bool one_of(int token, const char* characters) {
  return token > 0 && token < 128 && std::strchr(characters, token) != nullptr;
}
int position_in(int token, const char* characters) {
  return static_cast<int>(std::strchr(characters, token) - characters);
}

bool is_identifier(int t) { return one_of(t, regex_identifier_characters); }
bool is_ordinary(int t) { return one_of(t, regex_ordinary_characters); }
bool is_reserved(int t) { return one_of(t, regex_reserved_characters); }
bool is_slash(int t) { return one_of(t, regex_slash_characters); }
bool is_hex_digit(int t) { return one_of(t, regex_hex_digits); }

bool starts_character(int t) { return t == '\\' || is_identifier(t) || is_ordinary(t); }
bool starts_quantified(int t) {
  return starts_character(t) || t == '^' || t == '$' || t == '.' || t == '[' || t == '(';
}

}  // namespace

regex_parser::regex_parser(std::string text, regex_semantic_function semantics, int context, int debug)
    : text_(std::move(text)), semantics_(semantics), context_(context), debug_level_(debug) {
  // The expression ends at its first NUL, as a C string would.
  const std::size_t nul = text_.find('\0');
  if (nul != std::string::npos) text_.resize(nul);
}

void regex_parser::read_char() {
  if (after_line_feed_) ++line_;
  after_line_feed_ = false;
  current_offset_ = position_;
  if (position_ >= text_.size()) {
    current_ = -1;
    return;
  }
  current_ = static_cast<unsigned char>(text_[position_++]);
  after_line_feed_ = current_ == '\n';
  DEBUG_PRINTF_IF(debug_level_ > 2, "[%c] ", current_);
}

int regex_parser::lex() {
  token_offset_ = current_offset_;
  token_line_ = line_;
  if (current_ <= 0) {
    pushterm("", regex_token_eos);
    current_ = 0;
    return regex_token_eos;
  }
  const int c = current_;
  pushterm(std::string(1, static_cast<char>(c)), c);
  read_char();
  return c;
}

void regex_parser::advance() { token_ = lex(); }

std::string regex_parser::terminal_text(int index) const {
  return strf("{%d %s = \"%s\"}", term_token_[index], regex_token_name(term_token_[index]).c_str(),
              term_text_[index].c_str());
}

void regex_parser::pushterm(const std::string& text, int token) {
  term_text_.push_back(text);
  term_token_.push_back(token);
  DEBUG_PRINTF_IF(debug_level_ > 2, "pushterm: @tsp[%d] = %s\n", tsp(), terminal_text(tsp()).c_str());
}

// Pops the count entries below the top; the top is the lookahead, which stays. Asked for
// more entries than stand below the top, it empties the stack (as the accepting parse does).
void regex_parser::popterm(int count) {
  const int top = tsp();
  if (count <= 0) return;
  if (count > top) {
    for (int p = 0; p <= top; ++p)
      DEBUG_PRINTF_IF(debug_level_ > 2, "popterm: all @tsp[%d] = %s\n", p, terminal_text(p).c_str());
    term_text_.clear();
    term_token_.clear();
    return;
  }
  for (int k = 1; k <= count; ++k)
    DEBUG_PRINTF_IF(debug_level_ > 2, "popterm: @tsp[%d-%d = %d] = %s\n", top, k, top - k, terminal_text(top - k).c_str());
  term_text_.erase(term_text_.end() - 1 - count, term_text_.end() - 1);
  term_token_.erase(term_token_.end() - 1 - count, term_token_.end() - 1);
}

void regex_parser::reduce(int production) {
  const int argc = regex_production_terminals(production);
  const int base = tsp() - argc;
  if (base < 0) throw_exception("internal error: reduction %d needs %d terminals, tsp == %d", production, argc, tsp());
  const int result = semantics_(production, argc, &term_text_[base], &term_token_[base], error_, context_);
  if (result != 0) throw stop{result};
  popterm(argc);
}

std::string regex_parser::input_marker() const {
  // The line that holds the current token, read to its end; the end of the input shows as \0.
  std::size_t begin = 0;
  if (token_offset_ > 0) {
    const std::size_t previous = text_.rfind('\n', token_offset_ - 1);
    if (previous != std::string::npos) begin = previous + 1;
  }
  const std::size_t line_feed = text_.find('\n', token_offset_);
  const std::size_t end = line_feed == std::string::npos ? text_.size() : line_feed + 1;
  std::string shown = strf("Line %d. ", token_line_);
  std::string marks(shown.size(), ' ');
  for (std::size_t i = begin; i < end; ++i) {
    const std::string cell = escape_whitespace(std::string(1, text_[i]));
    shown += cell;
    marks.append(cell.size(), i == token_offset_ ? '^' : ' ');
  }
  if (line_feed == std::string::npos) {
    shown += "\\0";
    marks += token_offset_ >= text_.size() ? "^^" : "  ";
  }
  return shown + "\n" + marks + "\n";
}

void regex_parser::fail(int code, const std::string& message) {
  error_ = message;
  throw stop{code};
}

void regex_parser::unexpected() {
  fail(-2, strf("Error: Unexpected input \"%s\"\n", escape_whitespace(regex_token_name(token_)).c_str()) + "\n" +
               input_marker() + "\n");
}

int regex_parser::parse() {
  error_.clear();
  term_text_.clear();
  term_token_.clear();
  position_ = 0;
  line_ = 1;
  after_line_feed_ = false;
  read_char();
  try {
    advance();
    parse_regex(0, regex_token_eos);
    reduce(1);
    if (tsp() != 0) fail(-3, strf("internal error, tsp == %d, should be 0\n", tsp()));
    popterm(1);  // the end of input
    return 0;
  } catch (const stop& s) {
    term_text_.clear();
    term_token_.clear();
    return s.code;
  }
}

// closer: the token that ends the expression here, EOS or ')'.
void regex_parser::parse_regex(int depth, int closer) {
  parse_alternation(depth, closer);
  if (token_ != closer) unexpected();
  reduce(2);
}

void regex_parser::parse_alternation(int depth, int closer) {
  parse_concatenation(depth, closer);
  if (token_ != '|' && token_ != closer) unexpected();
  reduce(3);
  while (token_ == '|') {
    advance();
    parse_concatenation(depth, closer);
    if (token_ != '|' && token_ != closer) unexpected();
    reduce(4);
  }
}

void regex_parser::parse_concatenation(int depth, int closer) {
  if (!starts_quantified(token_)) unexpected();
  parse_quantified(depth, closer);
  reduce(5);
  while (starts_quantified(token_)) {
    parse_quantified(depth, closer);
    reduce(6);
  }
}

void regex_parser::parse_quantified(int depth, int closer) {
  parse_meta(depth);
  const int quantifier = token_;
  if (quantifier == '*' || quantifier == '+' || quantifier == '?') {
    advance();
    reduce(quantifier == '*' ? 8 : quantifier == '+' ? 9 : 10);
    return;
  }
  if (!starts_quantified(token_) && token_ != '|' && token_ != closer) unexpected();
  reduce(7);
}

void regex_parser::parse_meta(int depth) {
  switch (token_) {
    case '^':
      advance();
      reduce(12);
      return;
    case '$':
      advance();
      reduce(13);
      return;
    case '.':
      advance();
      reduce(14);
      return;
    case '[':
      parse_list();
      reduce(15);
      return;
    case '(':
      if (depth >= max_nesting)
        fail(-3, strf("Error: Expression nested too deeply, more than %d open parentheses\n", max_nesting) + "\n" +
                     input_marker() + "\n");
      advance();
      parse_regex(depth + 1, ')');
      advance();
      reduce(16);
      return;
    default:
      if (!starts_character(token_)) unexpected();
      parse_character();
      reduce(11);
      return;
  }
}

void regex_parser::parse_list() {
  advance();  // [
  const bool negated = token_ == '^';
  if (negated) advance();
  parse_list_spec();
  if (token_ != ']') unexpected();
  advance();
  if (negated) {
    reduce(20);
    reduce(18);
  } else {
    reduce(19);
    reduce(17);
  }
}

void regex_parser::parse_list_spec() {
  if (token_ != '[' && !starts_character(token_)) unexpected();
  parse_list_character();
  reduce(21);
  while (token_ == '[' || starts_character(token_)) {
    parse_list_character();
    reduce(22);
  }
}

void regex_parser::parse_list_character() {
  if (token_ == '[') {
    parse_class();
    reduce(24);
    return;
  }
  parse_character();
  if (token_ != '-') {
    if (token_ != ']' && token_ != '[' && !starts_character(token_)) unexpected();
    reduce(25);
    return;
  }
  advance();
  if (!starts_character(token_)) unexpected();
  parse_character();
  reduce(26);
  reduce(23);
}

void regex_parser::parse_class() {
  advance();  // [
  if (token_ != ':') unexpected();
  advance();
  if (!is_identifier(token_)) unexpected();
  bool first = true;
  while (is_identifier(token_)) {
    const int c = token_;
    advance();
    reduce(regex_first_identifier_character + position_in(c, regex_identifier_characters));
    reduce(first ? 29 : 30);
    first = false;
  }
  if (token_ != ':') unexpected();
  reduce(28);
  advance();
  if (token_ != ']') unexpected();
  advance();
  reduce(27);
}

void regex_parser::parse_character() {
  const int c = token_;
  if (c == '\\') {
    advance();
    const int e = token_;
    if (e == 'x') {
      advance();
      parse_hex_digit();
      parse_hex_digit();
      reduce(35);
      reduce(32);
      return;
    }
    if (is_reserved(e)) {
      advance();
      reduce(regex_first_reserved_character + position_in(e, regex_reserved_characters));
      reduce(38);
    } else if (is_slash(e)) {
      advance();
      reduce(regex_first_slash_character + position_in(e, regex_slash_characters));
      reduce(39);
    } else if (is_ordinary(e)) {
      advance();
      reduce(regex_first_ordinary_character + position_in(e, regex_ordinary_characters));
      reduce(40);
    } else {
      unexpected();
    }
    reduce(34);
    reduce(31);
    return;
  }
  if (is_identifier(c)) {
    advance();
    reduce(regex_first_identifier_character + position_in(c, regex_identifier_characters));
    reduce(36);
  } else if (is_ordinary(c)) {
    advance();
    reduce(regex_first_ordinary_character + position_in(c, regex_ordinary_characters));
    reduce(37);
  } else {
    unexpected();
  }
  reduce(33);
}

void regex_parser::parse_hex_digit() {
  const int c = token_;
  if (!is_hex_digit(c)) unexpected();
  advance();
  reduce(regex_first_hex_digit + position_in(c, regex_hex_digits));
}
