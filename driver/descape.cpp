/*
 * Replaces bracketed character names in the arguments by the characters themselves. Each argument
 * is scanned once from left to right, and the text of a group goes through the name tables first
 * and the numeric forms after them. A group that stands for nothing keeps its brackets, so
 * ordinary text with brackets passes unchanged.
 */
#include "driver/descape.h"

#include <cstring>

#include "grammar/char_names.h"

namespace {

// digits of the given base, 1 to max_digits of them; the value, or -1.
int digits_value(const std::string& text, std::size_t from, int base, std::size_t max_digits) {
  // The callers pass 0, or 1 for a non-empty text, so this unsigned difference can't wrap. The
  // digit limit also keeps value far from overflow: 999 at most in base 10.
  const std::size_t count = text.size() - from;
  if (count < 1 || count > max_digits) return -1;
  int value = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0 || digit >= base) return -1;
    // For x5E in base 16: 5, then 5 * 16 + 14 = 94.
    value = value * base + digit;
  }
  return value;
}

}  // namespace

// Names win over numbers: "5" is the character '5', code 53, and not code 5. A lead letter whose
// digits don't fit falls through to the later forms.
int character_from_name(const std::string& name) {
  for (int code = 0; code < 256; ++code)
    if (name == short_ascii[code]) return code;
  for (int code = 0; code < 256; ++code)
    if (name == long_ascii[code]) return code;
  if (name.empty()) return -1;
  const char lead = name[0];
  if (lead == 'X' || lead == 'x') {
    const int value = digits_value(name, 1, 16, 2);
    if (value >= 0) return value;
  }
  if (lead == 'A' || lead == 'a') {
    const int value = digits_value(name, 1, 10, 3);
    // Three digits can exceed a byte, so the value wraps: a300 gives 300 - 256 = 44, a comma.
    if (value >= 0) return value % 256;
  }
  if (lead == 'O' || lead == 'o') {
    const int value = digits_value(name, 1, 8, 3);
    if (value >= 0) return value % 256;
  }
  const int value = digits_value(name, 0, 10, 3);
  if (value >= 0) return value % 256;
  return -1;
}

std::string descape_named(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '[') {
      out += text[i++];
      continue;
    }
    const std::size_t close = text.find(']', i + 1);
    if (close == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    const int code = character_from_name(text.substr(i + 1, close - i - 1));
    if (code >= 0) {
      out += static_cast<char>(code);
    } else {
      out.append(text, i, close - i + 1);
    }
    i = close + 1;
  }
  return out;
}

void descape_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Fits in place, since a group of two or more characters shrinks to one or stays as it is.
    const std::string descaped = descape_named(argv[i]);
    // A descaped NUL ends the argument: arguments are plain character strings.
    std::memcpy(argv[i], descaped.c_str(), descaped.size() + 1);
  }
}
