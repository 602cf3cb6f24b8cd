/*
 * Replaces bracketed character names by their characters, in one text or in a whole argument
 * array, and prints the help for them. Each argument goes through descape_named, which cuts out
 * the bracket groups and asks character_from_name for a code; a group without one stays as
 * written. The help prints from the same name tables that the lookup searches.
 */
#include "runtime/descape.h"

#include <cstring>

#include "runtime/char_names.h"
#include "support/common_help.h"
#include "support/text.h"

namespace {

// digits of the given base, 1 to max_digits of them; the value, or -1.
int digits_value(const std::string& text, std::size_t from, int base, std::size_t max_digits) {
  // The callers allow two or three digits, so the value stays at 999 or below and cannot overflow.
  const std::size_t count = text.size() - from;
  if (count < 1 || count > max_digits) return -1;
  int value = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // One wrong digit rejects the whole text, so "o8" and "x4g" are not numbers.
    if (digit < 0 || digit >= base) return -1;
    value = value * base + digit;
  }
  return value;
}

}  // namespace

int character_from_name(const std::string& name) {
  // Exact names go before numbers: "5" is the digit character, code 53, while "05" matches no name
  // and gives code 5.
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
    // Three digits can exceed a byte and wrap: a300 gives 300 - 256 = 44, a comma. Two hex digits
    // end at 255 and need no such step.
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
    // The first ']' closes the group, even if another '[' stands before it.
    const std::size_t close = text.find(']', i + 1);
    if (close == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    const int code = character_from_name(text.substr(i + 1, close - i - 1));
    // Code 0 is a valid result (NUL), so only negative values mean no match.
    if (code >= 0) {
      out += static_cast<char>(code);
    } else {
      out.append(text, i, close - i + 1);
    }
    // Scanning goes on after the group, so a character just produced is not read again:
    // "[LSB]HAT]" gives "[HAT]".
    i = close + 1;
  }
  return out;
}

void descape_arguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // The result is built apart and then copied back with its terminator. It fits, since a
    // replaced group of at least three characters shrinks to one.
    const std::string descaped = descape_named(argv[i]);
    // A descaped NUL ends the argument: arguments are plain character strings.
    std::memcpy(argv[i], descaped.c_str(), descaped.size() + 1);
  }
}

namespace {

bool is_help_punctuation(int c) {
  return ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126)) &&
         c != '_';
}

std::string bracketed(const char* name) { return std::string("[") + name + "]"; }

}  // namespace

void print_descape_help(bool with_long_names) {
  print_named_lines({"\n", "  Descape\n", "\n", "  -D descape args [NAME], [xHX], [oOCT], [aDEC], [NNN]\n", "\n",
               "  Tricky characters on the command line can be descaped by specifing \n",
               "  -D once and putting a special identifiers inside square brackets [ ]\n", "\n",
               "  For example, you could use [HAT] for ^\n", "\n",
               "      > kelp -I regex.cpp -D \"[HAT]word\"\n", "\n", "  ASCII equivalents\n", "\n",
               "    [xHX]  - any character HX in Hex\n", "    [oOCT] - any character Oct in Octal\n",
               "    [aDEC] - any character Dec in Decimal\n", "    [NNN]  - any character NNN in Decimal\n", "\n",
               "  Short Names\n"});
  // Codes run down the columns: the first row holds 0, 6, 12 and so on to 30.
  for (int row = 0; row < 6; ++row) {
    print_text("\n  ");
    for (int code = row; code < 32; code += 6) print("%3d=%-7s ", code, bracketed(short_ascii[code]).c_str());
  }
  print_text("\n");
  int cells = 0;
  for (int c = 33; c <= 126; ++c) {
    if (!is_help_punctuation(c)) continue;
    // Counts printed cells, not codes, so skipped characters leave no gaps.
    if (cells++ % 6 == 0) print_text("\n  ");
    print("'%c'=%-7s ", c, bracketed(short_ascii[c]).c_str());
  }
  print_named_lines({"\n", "\n", "  Letters A-Z a-z, numbers 0-9 and underscore _ don't need to be\n",
               "  descaped usually, but you can put them in [ ] if you want.\n", "\n"});
  if (with_long_names) {
    print_text("  Long Names\n");
    for (int row = 0; row < 16; ++row) {
      print_text("\n  ");
      for (int code = row; code < 32; code += 16) print("%3d=%-30s ", code, bracketed(long_ascii[code]).c_str());
    }
    print_text("\n");
    cells = 0;
    for (int c = 33; c <= 126; ++c) {
      if (!is_help_punctuation(c)) continue;
      if (cells++ % 2 == 0) print_text("\n  ");
      print("'%c'=%-30s ", c, bracketed(long_ascii[c]).c_str());
    }
    print_text("\n");
  } else {
    print_text("  You can also use long names, eg [AMPERSAND].  For a full list, use -DDD.\n");
  }
  print_text("\n");
}
