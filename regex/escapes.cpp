#include "regex/escapes.h"

namespace {
// The value of a hexadecimal digit that may stand in a group, or -1. A 0 never continues a
// group: it ends it and stays ordinary text.
int group_digit(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

std::string decode_escapes(const std::string& text, char e) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (c != e) {
      out += c;
      continue;
    }
    if (i >= text.size()) break;  // a lone escape character at the end is dropped
    const char next = text[i++];
    switch (next) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '0': break;  // no character: a NUL would cut the input short
      case 'x': {
        int value = 0, digits = 0;
        while (digits < 2 && i < text.size()) {
          const int d = group_digit(text[i]);
          if (d < 0) break;
          value = value * 16 + d;
          ++digits;
          ++i;
        }
        out += digits > 0 ? static_cast<char>(value) : 'x';
        break;
      }
      default: out += next; break;  // e e gives one e, e q gives q
    }
  }
  return out;
}
