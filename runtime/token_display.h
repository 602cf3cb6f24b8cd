// The two display lines that messages pointing into a text use: the source line(s) holding a
// token and a line of carets under it. Shared by the token records of the runtime parser and of
// the parse engine.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Error and trace paths are marked cold: compiled for size and kept out of the hot loops.
#ifndef KELP_COLD
#if defined(__GNUC__)
#define KELP_COLD __attribute__((cold))
#else
#define KELP_COLD
#endif
#endif

// How the display line shows one character: end of input (-1), line feed and carriage return
// as one blank, tab as four blanks, 32-126 as themselves, other bytes as "[%02X]".
KELP_COLD inline std::string token_shown(int c) {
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

// "%8d: " with the line number.
KELP_COLD inline std::string token_line_prefix(int line_start) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%8d: ", line_start);
  return buffer;
}

// The offsets [from, to) of the text (size bytes) shown for a token at start..end: from the line
// feed before it (or the start of the text) to the next line feed after it (or the end).
KELP_COLD inline void token_span(const char* text, int size, int start, int end, int& from, int& to) {
  const int first = start < 0 ? 0 : (start > size ? size : start);
  from = first;
  while (from > 0 && text[from - 1] != '\n') --from;
  for (to = first; to < size; ++to) {
    if (text[to] == '\n' && to >= end) {
      if (to == end) ++to;
      break;
    }
  }
}

// The line(s) holding the token after the prefix; a line feed inside the token, or ending it,
// is shown (as a blank) and can be marked.
KELP_COLD inline std::string token_display_line(const char* text, int size, int start, int end, int line_start) {
  std::string line = token_line_prefix(line_start);
  int from = 0, to = 0;
  token_span(text, size, start, end, from, to);
  for (int i = from; i < to; ++i) line += token_shown(static_cast<unsigned char>(text[i]));
  return line;
}

// Blanks under the prefix; under each shown character "^" when it lies within start..end (as
// wide as the character is shown), a blank otherwise; a single "^" when none is marked.
KELP_COLD inline std::string token_display_mark(const char* text, int size, int start, int end, int line_start) {
  std::string mark(token_line_prefix(line_start).size(), ' ');
  int from = 0, to = 0;
  token_span(text, size, start, end, from, to);
  bool marked = false;
  for (int i = from; i < to; ++i) {
    const std::size_t width = token_shown(static_cast<unsigned char>(text[i])).size();
    const bool inside = i >= start && i <= end;
    mark.append(width, inside ? '^' : ' ');
    marked = marked || inside;
  }
  if (!marked) mark += '^';
  return mark;
}
