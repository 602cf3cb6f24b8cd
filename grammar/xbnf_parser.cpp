// The legacy grammar reader. get_word splits the input into words (plain words with double
// quotes and backslash escapes, /regular expressions/, code segments); parse_bnf moves each word
// through the line parts (left-hand side, operator, right-hand side); a line end, a "|" or the
// end of input turns the collected words into productions.
//
// Carriage returns: a CR outside quotes ends a word and is skipped before a word like a blank,
// so a CR LF line end reads as a line feed; inside a code segment a CR directly before a line
// feed is dropped, so a CR LF file gives the same segments as its LF form. Form feed and
// vertical tab are skipped before a word in the same way, which keeps reading moving.
#include "grammar/xbnf_parser.h"

#include <cctype>
#include <istream>

#include "support/diagnostics.h"
#include "support/text.h"

namespace {

bool is_space(int c) { return c >= 0 && std::isspace(static_cast<unsigned char>(c)); }

// Skipped before a word; a line feed is not: it ends the line.
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

xbnf_parser::xbnf_parser(std::istream* in, int c_option, int x_option, int debug)
    : in_(in), c_option_(c_option), x_option_(x_option), debug_(debug), tokens_(c_option ? 256 : 0) {
  if (in_) {
    const int ch = in_->get();
    c_ = ch == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(ch);
    if (debug_ > 2 && c_ != -1) print("%c", c_);
  }
}

void xbnf_parser::next_char() {
  if (c_ == -1) return;
  if (c_ == '\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
  const int ch = in_->get();
  c_ = ch == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(ch);
  if (debug_ > 2 && c_ != -1) print("%c", c_);
}

std::string xbnf_parser::get_word() {
  escapes_ = 0;
  word_regex_ = false;
  word_code_ = false;
  while (is_blank(c_)) next_char();
  word_column_ = column_;
  std::string word;

  if (c_ == '/') {
    const int start_line = line_;
    word += '/';
    next_char();
    for (;;) {
      if (c_ == -1 || c_ == '\n')
        throw_exception("line %d, pos %d to line %d : unterminated /regular expression/",
                        start_line, word_column_, line_);
      if (c_ == '/') {
        word += '/';
        next_char();
        word_regex_ = true;
        // Returned as it stands: it neither opens a code segment nor changes the count of
        // empty words, so a "{" right after an expression that began a line still opens a
        // segment, which the parse then reports as mixed with the expression's line.
        return word;
      }
      if (c_ == '\\') {
        next_char();
        if (c_ == '/') {
          word += '/';
          next_char();
          continue;
        }
        word += '\\';
        if (c_ == -1 || c_ == '\n') continue;  // unterminated: reported above
      }
      word += static_cast<char>(c_);
      next_char();
    }
  }

  bool quoted = false;
  while (c_ != -1 && (quoted || !is_space(c_))) {
    if (c_ == '"') {
      quoted = !quoted;
      next_char();
    } else if (c_ == '\\') {
      next_char();
      if (c_ == -1) break;
      if (c_ == 'n') {
        word += '\n';
      } else if (c_ == 'r') {
        word += '\r';
      } else if (c_ == 't') {
        word += '\t';
      } else {
        word += static_cast<char>(c_);
        ++escapes_;
      }
      next_char();
    } else {
      word += static_cast<char>(c_);
      next_char();
    }
  }

  if (empty_words_ != 0 && escapes_ == 0 && word == "{") {
    // A code segment runs to the first "}" that directly follows a line feed, inclusive.
    word_code_ = true;
    int previous = '{';
    while (c_ != -1) {
      const int ch = c_;
      next_char();
      if (ch == '\r' && c_ == '\n') continue;
      word += static_cast<char>(ch);
      if (ch == '}' && previous == '\n') break;
      previous = ch;
    }
  }

  if (word.empty()) {
    ++empty_words_;
  } else {
    empty_words_ = 0;
  }
  return word;
}

void xbnf_parser::parse() {
  first_production_ = true;
  while (c_ != -1) {
    const std::string word = get_word();
    if (debug_ > 1) print(" [%s] ", word.c_str());

    if (word_code_) {
      if (words_.empty()) {
        if (!last_production_)
          throw_exception("line %d: found code segment, but no previous production\n", line_);
        last_production_->code = word;
      } else if (words_.size() == 1) {
        add_code_block(code_blocks_, words_[0].text, word);
      } else {
        throw_exception("line %d: unable to process the weird mixture of BNF and code segments\n",
                        line_);
      }
      reset_line_state();
      last_production_ = nullptr;
      continue;
    }

    if (word.empty()) {
      if (c_ == '\n') next_char();
      if (words_.size() > 1) build_productions();
      continue;
    }

    parse_bnf(word);
    if (bar_ended_) build_productions();
  }
  if (words_.size() > 1) build_productions();
}

void xbnf_parser::parse_bnf(const std::string& word) {
  const bool plain = escapes_ == 0;
  switch (line_part_) {
    case 0:
      words_.clear();
      if (plain && word == "|") throw_exception("line %d: found %s, but no previous LHS", line_, "|");
      if (plain && (word == "::=" || word == "||=")) throw_exception("line %d: missing LHS", line_);
      if (word_regex_)
        throw_exception("line %d: found /regular expression/, but expecting LHS", line_);
      lhs_word_ = word;
      production_line_ = static_cast<std::uint32_t>(line_);
      words_.push_back(line_word{word, false});
      line_part_ = 1;
      break;
    case 1:
      if (word != "::=" && word != "||=")
        throw_exception("line %d: found %s, expecting BNF becomes symbol: %s or %s", line_,
                        word.c_str(), "::=", "||=");
      operator_word_ = word;
      line_part_ = 2;
      break;
    case 2:
      if (plain && word == "|") {
        if (words_.size() < 2)
          throw_exception("line %d, pos %d : missing or blank RHS before |", line_, word_column_);
        bar_ended_ = true;
        break;
      }
      words_.push_back(line_word{word, word_regex_});
      if (word == "NULL") ++null_count_;
      break;
    default:
      throw_exception("line %d: unknown bnf line part %d", line_, line_part_);
  }
}

token* xbnf_parser::token_named(const std::string& name) {
  // Character 0 keeps a number of its own: 0 is the lexer's "no match".
  if (c_option_ && name.size() == 1 && name[0] != '\0') {
    std::uint32_t code = static_cast<unsigned char>(name[0]);
    return tokens_.find_or_create(name, &code);
  }
  return tokens_.find_or_create(name, &tokens_.next_id);
}

void xbnf_parser::build_productions() {
  token* left = token_named(words_[0].text);
  if (first_production_) left->goal = 1;
  const std::vector<line_word> rhs(words_.begin() + 1, words_.end());

  if (operator_word_ == "::=") {
    auto p = std::make_unique<production>();
    p->tokens.append(left);
    for (const line_word& w : rhs) {
      token* t = tokens_.null;
      if (w.text != "NULL") {
        t = token_named(w.text);
        t->regex = w.regex ? 1 : 0;
      }
      p->tokens.append(t);
    }
    if (rhs.size() == 1 && rhs[0].regex) {
      token* t = p->rhs(0);
      t->friendly_name = "/" + left->name + "/";
      t->printable_friendly_name = escape_string(t->friendly_name);
    }
    p->nulls = null_count_;
    p->line = production_line_;
    production* written = p.get();
    add_production(std::move(p));
    // A code segment belongs to the production as written, not to its -X extensions.
    last_production_ = written;
    if (x_option_) add_extension_productions(rhs);
  } else {
    for (const line_word& w : rhs)
      for (char ch : w.text) {
        auto p = std::make_unique<production>();
        p->tokens.append(left);
        p->tokens.append(token_named(std::string(1, ch)));
        p->nulls = null_count_;
        p->line = production_line_;
        production* added = p.get();
        add_production(std::move(p));
        last_production_ = added;
      }
  }

  words_.clear();
  null_count_ = 0;
  if (bar_ended_) {
    // The next words are the next alternative of the same left-hand side.
    words_.push_back(line_word{lhs_word_, false});
    bar_ended_ = false;
    line_part_ = 2;
  } else {
    first_production_ = false;
    line_part_ = 0;
  }
}

void xbnf_parser::add_extension_productions(const std::vector<line_word>& rhs) {
  for (const line_word& w : rhs) {
    if (w.text.size() < 2) continue;
    const char suffix = w.text.back();
    if (suffix != '*' && suffix != '+' && suffix != '-' && suffix != '?') continue;
    token* whole = token_named(w.text);
    token* part = token_named(w.text.substr(0, w.text.size() - 1));
    auto add = [&](std::initializer_list<token*> symbols, std::uint32_t nulls) {
      auto p = std::make_unique<production>();
      for (token* t : symbols) p->tokens.append(t);
      p->nulls = nulls;
      p->line = production_line_;
      add_production(std::move(p));
    };
    switch (suffix) {
      case '*':
        add({whole, whole, part}, 0);
        add({whole, tokens_.null}, 1);
        break;
      case '+':
        add({whole, whole, part}, 0);
        add({whole, part}, 0);
        break;
      case '-':
        add({whole, part, whole}, 0);
        add({whole, part}, 0);
        break;
      default:  // '?'
        add({whole, part}, 0);
        add({whole, tokens_.null}, 1);
        break;
    }
  }
}

void xbnf_parser::add_production(std::unique_ptr<production> p) {
  if (production* existing = productions_.add(p)) {
    throw app_exception(
        std::string("Duplicate production found:\n") +
        strf("    line %3d:  original: %s\n", static_cast<int>(existing->line),
             production_text(*existing).c_str()) +
        strf("    line %3d: duplicate: %s\n", static_cast<int>(p->line),
             production_text(*p).c_str()));
  }
}

void xbnf_parser::reset_line_state() {
  words_.clear();
  line_part_ = 0;
  operator_word_.clear();
  lhs_word_.clear();
  null_count_ = 0;
  bar_ended_ = false;
}
