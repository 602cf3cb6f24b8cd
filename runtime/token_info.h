// token_info: where a scanned token stands in the input, and the two display lines (the source
// line and a line of carets under the token) that messages pointing into a text use.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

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
    std::string line = prefix();
    int from = 0, to = 0;
    span(from, to);
    for (int i = from; i < to; ++i) line += shown(static_cast<unsigned char>((*text)[i]));
    return line;
  }

  // Blanks under the prefix; under each shown character "^" when it lies within start..end
  // (as wide as the character is shown), a blank otherwise; a single "^" when none is marked.
  std::string token_mark() const {
    std::string mark(prefix().size(), ' ');
    int from = 0, to = 0;
    span(from, to);
    bool marked = false;
    for (int i = from; i < to; ++i) {
      const std::size_t width = shown(static_cast<unsigned char>((*text)[i])).size();
      const bool inside = i >= start && i <= end;
      mark.append(width, inside ? '^' : ' ');
      marked = marked || inside;
    }
    if (!marked) mark += '^';
    return mark;
  }

  std::string token_error() const { return token_line() + "\n" + token_mark(); }
  std::string token_error(const std::string& message) const {
    return message + "\n\n" + token_error();
  }

  // How the display line shows one character: end of input (-1), line feed and carriage return
  // as one blank, tab as four blanks, 32-126 as themselves, other bytes as "[%02X]".
  static std::string shown(int c) {
    if (c == -1 || c == '\n' || c == '\r') return " ";
    if (c == '\t') return "    ";
    if (c >= 32 && c <= 126) return std::string(1, static_cast<char>(c));
    char buffer[24];
    if (c < 0)
      std::snprintf(buffer, sizeof buffer, "[%d]", c);
    else if (c < 256)
      std::snprintf(buffer, sizeof buffer, "[%02X]", c);
    else
      std::snprintf(buffer, sizeof buffer, "[%X]", c);
    return buffer;
  }

 private:
  std::string prefix() const {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%8d: ", line_start);
    return buffer;
  }

  // The offsets [from, to) shown on the display line.
  void span(int& from, int& to) const {
    const int size = text ? static_cast<int>(text->size()) : 0;
    const int first = start < 0 ? 0 : (start > size ? size : start);
    from = first;
    while (from > 0 && (*text)[from - 1] != '\n') --from;
    for (to = first; to < size; ++to) {
      if ((*text)[to] == '\n' && to >= end) {
        if (to == end) ++to;
        break;
      }
    }
  }
};
