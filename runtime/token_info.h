// token_info: where a scanned token stands in the input, and the two display lines (the source
// line and a line of carets under the token, see token_display.h) that messages pointing into a
// text use.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "token_display.h"

struct token_info {
  // The whole input read so far by the scanner that made this record. Shared, so a record
  // stays displayable after its parser has moved on to another stream or gone.
  std::shared_ptr<const std::string> text;
  int token = 0;
  int start = 0;       // offset of the first character
  int end = -1;        // offset of the last character; start - 1 for an empty token
  int line_start = 1;  // line of the first character
  int line_end = 1;    // line of the last character
  // The error token's record only: the non-terminal symbols that error recovery popped before
  // shifting it, with those of an error token it popped; 0 for every other token. A host that
  // keeps a value per non-terminal drops as many under the error token.
  int recovered_symbols = 0;

  token_info() = default;
  explicit token_info(std::shared_ptr<const std::string> input) : text(std::move(input)) {}

  // "%8d: " with line_start, then the line(s) holding the token: from the line feed before
  // it (or the start of the text) to the next line feed after it (or the end of the text).
  // A line feed inside the token, or ending it, is shown (as a blank) and can be marked.
  std::string token_line() const {
    return token_display_line(data(), size(), start, end, line_start);
  }

  // Blanks under the prefix; under each shown character "^" when it lies within start..end
  // (as wide as the character is shown), a blank otherwise; a single "^" when none is marked.
  std::string token_mark() const {
    return token_display_mark(data(), size(), start, end, line_start);
  }

  std::string token_error() const { return token_line() + "\n" + token_mark(); }
  std::string token_error(const std::string& message) const {
    return message + "\n\n" + token_error();
  }

  // How the display line shows one character (see token_shown).
  static std::string shown(int c) { return token_shown(c); }

 private:
  const char* data() const { return text ? text->data() : ""; }
  int size() const { return text ? static_cast<int>(text->size()) : 0; }
};
