// Exception texts and the time-stamped debug lines of -G.
#include "support/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "support/platform.h"

int debug_level = 0;

namespace {
// A static inside a function is built on first use, so the text is there even for an exception
// raised during static initialization.
std::string& location_text() {
  static std::string text;
  return text;
}
std::string& debug_location_text() {
  static std::string text;
  return text;
}
const char* base_name(const char* file) {
  const char* slash = std::strrchr(file, '/');
  return slash ? slash + 1 : file;
}
}  // namespace

// Works in two scans: forward to the '(' that opens the parameters, then backward to the space
// before the name. "std::vector<int> automaton::build()" is cut at the '(' after build, then at
// the space after '>', which leaves "automaton::build".
std::string qualified_function_name(const char* pretty_function) {
  std::string text = pretty_function;
  // A function in an unnamed namespace is named as it is written in its file.
  for (const char* unnamed : {"{anonymous}::", "(anonymous namespace)::"})
    for (std::size_t at = text.find(unnamed); at != std::string::npos; at = text.find(unnamed, at))
      text.erase(at, std::strlen(unnamed));
  // The name ends at the '(' of the parameter list that closes the signature's outer level.
  std::size_t open = std::string::npos;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') ++depth;
    if (c == '>' && depth > 0) --depth;
    if (c == '(' && depth == 0) {
      // "operator()" keeps its own parentheses.
      if (i >= 8 && text.compare(i - 8, 8, "operator") == 0 && i + 1 < text.size() && text[i + 1] == ')') {
        // Steps past the ')' as well, so in "operator()(int)" the next '(' found is the one that
        // ends the name.
        ++i;
        continue;
      }
      open = i;
      break;
    }
  }
  if (open == std::string::npos) return text;
  std::size_t begin = 0;
  depth = 0;
  // Read from the right, '>' opens a template argument list and '<' closes it, so the space in
  // "box<a, b>::get" does not split the name. With no space at depth 0, begin stays 0.
  for (std::size_t i = open; i-- > 0;) {
    const char c = text[i];
    if (c == '>') ++depth;
    if (c == '<' && depth > 0) --depth;
    if (c == ' ' && depth == 0) {
      begin = i + 1;
      break;
    }
  }
  std::string name = text.substr(begin, open - begin);
  while (!name.empty() && (name[0] == '*' || name[0] == '&')) name.erase(0, 1);
  return name;
}

// The base class gets a fixed text only; what() is overridden to return s.
app_exception::app_exception(std::string text) : std::runtime_error("exception"), s(std::move(text)) {}

app_exception app_exception::formatted(const char* format, ...) {
  std::string message;
  // A null format gives an empty message, still followed by the location.
  if (format) {
    va_list args;
    va_start(args, format);
    try {
      message = vstrf(format, args);
    } catch (const std::bad_alloc&) {
      // When there is no memory for the formatted text, the bare format stands in for it.
      message = format;
    }
    va_end(args);
  }
  // The location is read here, so it must be set before this call, as the throw macros do.
  return app_exception(message + "\r\n    in " + location_text());
}

void set_exception_location(const char* file, const char* pretty_function, int line) {
  std::string text = strf("%s:%s line %d", base_name(file), qualified_function_name(pretty_function).c_str(), line);
  if (text.size() > 1023) text.resize(1023);
  location_text() = text;
}

const std::string& exception_location() { return location_text(); }

void set_debug_location(const char* file, const char* pretty_function, int line) {
  std::string text = strf("%s:%s.%04d", base_name(file), qualified_function_name(pretty_function).c_str(), line);
  if (text.size() > 4095) text.resize(4095);
  debug_location_text() = text;
}

namespace {
int debug_vline(const char* format, va_list outer) KELP_PRINTF(1, 0);

int debug_vline(const char* format, va_list outer) {
  const platform::local_time t = platform::now_local();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d.%02d%02d%02d.%03d: ", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  // One buffer for the run: it starts at 1024 bytes and doubles until a message fits.
  static std::vector<char> buffer(1024);
  // An empty buffer is the lasting mark of an earlier allocation failure; every later message is
  // then dropped.
  if (buffer.empty()) return 0;  // given up after running out of memory
  for (;;) {
    va_list args;
    // vsnprintf uses up the argument list it is given, so each try needs a fresh copy of outer.
    va_copy(args, outer);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // The returned length leaves out the terminator, so a length equal to the buffer size does not
    // fit yet. A message of 3000 characters takes the buffer from 1024 to 2048 to 4096 bytes. A
    // negative length also ends the loop.
    if (length < 0 || static_cast<std::size_t>(length) < buffer.size()) break;
    std::size_t size = buffer.size();
    while (size <= static_cast<std::size_t>(length)) size *= 2;
    try {
      buffer.assign(size, 0);
    } catch (const std::bad_alloc&) {
      // The swap frees the old storage and leaves the buffer empty, which the test at the top
      // relies on. Clearing debug_level also silences debug_printf and DEBUG_PRINTF.
      std::vector<char>().swap(buffer);
      debug_level = 0;
      print("%s:%s.%04d - Out of memory, can't allocate %d bytes for debug message string\n", base_name(__FILE__),
            "debug_printf", __LINE__, static_cast<int>(size));
      print("%s:%s.%04d - debug output may be truncated\n", base_name(__FILE__), "debug_printf", __LINE__);
      return 0;
    }
  }
  print("%s%s: %s", stamp, debug_location_text().c_str(), buffer.data());
  return 0;
}
}  // namespace

int debug_printf(const char* format, ...) {
  if (debug_level == 0) return 0;
  va_list args;
  va_start(args, format);
  debug_vline(format, args);
  va_end(args);
  return 0;
}

int debug_line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  debug_vline(format, args);
  va_end(args);
  return 0;
}
