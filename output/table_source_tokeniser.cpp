// The tokeniser of the table source reader: a small C-like scanner over the whole file in
// memory, one byte at a time with a one-byte lookahead for comment starts. It knows strings,
// character literals, numbers, identifiers, comments and the few single characters the
// declarations are made of; every other run of characters comes back as one token.
#include <cctype>

#include "output/table_source_reader.h"
#include "support/diagnostics.h"
#include "support/text.h"

namespace {

bool is_digit(int c) { return c >= 0 && std::isdigit(static_cast<unsigned char>(c)); }
bool is_alpha(int c) { return c >= 0 && (std::isalpha(static_cast<unsigned char>(c)) || c == '_'); }
bool is_alnum(int c) { return is_digit(c) || is_alpha(c); }
int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


}  // namespace

void table_source_reader::start(std::string text) {
  data_ = std::move(text);
  pos_ = 0;
  line_ = 1;
  column_ = 1;
  c_ = -1;
  get_char();
}

int table_source_reader::get_char() {
  // line and column are those of the current character.
  if (c_ == '\n') {
    ++line_;
    column_ = 1;
  } else if (pos_ > 0) {
    ++column_;
  }
  if (pos_ >= data_.size()) {
    c_ = -1;
    return c_;
  }
  c_ = static_cast<unsigned char>(data_[pos_++]);
  if (options_.debug_level > 9) {
    if ((c_ >= 32 && c_ <= 126) || c_ == '\n')
      print_text(std::string(1, static_cast<char>(c_)));
    else
      print("[\\x%02X] ", static_cast<unsigned>(c_));
  }
  return c_;
}

int table_source_reader::peek() const {
  return pos_ < data_.size() ? static_cast<unsigned char>(data_[pos_]) : -1;
}

int table_source_reader::read_source_token() {
  text_.clear();
  for (;;) {
    const int c = c_;
    // A carriage return counts as a blank, so that a generated file with CR LF line ends (as
    // a text-mode read on Windows would see it: plain line feeds) loads as well.
    if (c == ' ' || c == '\t' || c == '\r') {
      get_char();
      if (!text_.empty()) return code_ = source_other;
      continue;
    }
    const bool comment = c == '/' && (peek() == '/' || peek() == '*');
    const bool starts_token = c == -1 || comment || c == '\n' || c == '#' || c == ',' || c == '=' ||
                              c == '{' || c == '}' || c == '"' || c == '\'' || c == '+' || c == '-' ||
                              is_alnum(c);
    if (!text_.empty() && starts_token) return code_ = source_other;
    if (c == -1) return code_ = source_end;
    if (comment) {
      get_char();
      if (c_ == '/') {
        while (c_ != -1 && c_ != '\n') get_char();
      } else {
        get_char();
        for (;;) {
          if (c_ == -1) break;
          if (c_ == '*' && peek() == '/') {
            get_char();
            get_char();
            break;
          }
          get_char();
        }
      }
      continue;
    }
    if (c == '\n' || c == '#' || c == ',' || c == '=' || c == '{' || c == '}') {
      text_ = static_cast<char>(c);
      get_char();
      return code_ = c;
    }
    if (c == '"') {
      get_char();
      while (c_ != -1 && c_ != '"') {
        if (c_ != '\\') {
          text_ += static_cast<char>(c_);
          get_char();
          continue;
        }
        get_char();
        if (c_ == -1) break;
        switch (c_) {
          case '0': text_ += '\0'; get_char(); break;
          case 'n': text_ += '\n'; get_char(); break;
          case 'r': text_ += '\r'; get_char(); break;
          case 't': text_ += '\t'; get_char(); break;
          case 'x': {
            get_char();
            int value = 0, digits = 0;
            while (digits < 2 && hex_value(c_) >= 0) {
              value = value * 16 + hex_value(c_);
              ++digits;
              get_char();
            }
            text_ += digits ? static_cast<char>(value) : 'x';
            break;
          }
          default: text_ += static_cast<char>(c_); get_char(); break;
        }
      }
      if (c_ == '"') get_char();
      return code_ = source_string;
    }
    if (c == '\'') {
      // A character literal of the template or of semantic code (above all '"') is one token,
      // so that its quote does not open a string that would swallow the tables after it. It
      // ends at its closing quote or, unclosed, before the line feed.
      text_ += '\'';
      get_char();
      while (c_ != -1 && c_ != '\n' && c_ != '\'') {
        if (c_ == '\\') {
          text_ += '\\';
          get_char();
          if (c_ == -1 || c_ == '\n') break;
        }
        text_ += static_cast<char>(c_);
        get_char();
      }
      if (c_ == '\'') {
        text_ += '\'';
        get_char();
      }
      return code_ = source_other;
    }
    if (is_digit(c) || c == '+' || c == '-') {
      text_ += static_cast<char>(c);
      get_char();
      while (is_digit(c_)) {
        text_ += static_cast<char>(c_);
        get_char();
      }
      return code_ = is_digit(static_cast<unsigned char>(text_.back())) ? source_number : source_sign;
    }
    if (is_alpha(c)) {
      while (is_alnum(c_)) {
        text_ += static_cast<char>(c_);
        get_char();
      }
      return code_ = source_ident;
    }
    text_ += static_cast<char>(c);
    get_char();
  }
}

int table_source_reader::next_skip_lf() {
  int code;
  do code = read_source_token();
  while (code == '\n');
  return code;
}

