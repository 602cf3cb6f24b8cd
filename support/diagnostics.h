// Run-ending errors and -G debug lines. An error that ends a run is thrown with
// throw_exception, which records where it was raised; debug lines carry a time stamp and the
// place that wrote them.
#pragma once

#include <stdexcept>
#include <string>

#include "support/text.h"

class app_exception : public std::runtime_error {
 public:
  // A finished text: s is the text and nothing is added.
  explicit app_exception(std::string text);
  // From a format: s is the formatted text, "\r\n    in " and the exception location.
  static app_exception formatted(const char* format, ...) KELP_PRINTF(1, 2);
  const char* what() const noexcept override { return s.c_str(); }

  std::string s;
};

// "file:class::function line N", written before every formatted exception.
void set_exception_location(const char* file, const char* pretty_function, int line);
const std::string& exception_location();

// "name::function" from a compiler's decorated function signature.
std::string qualified_function_name(const char* pretty_function);

#define throw_exception(...)                                                  \
  do {                                                                        \
    set_exception_location(__FILE__, __PRETTY_FUNCTION__, __LINE__);          \
    throw app_exception::formatted(__VA_ARGS__);                              \
  } while (0)

// As throw_exception, with the raising place named by the given __PRETTY_FUNCTION__ text: for a
// helper that raises on behalf of its caller.
#define throw_exception_in(pretty_function, ...)                              \
  do {                                                                        \
    set_exception_location(__FILE__, pretty_function, __LINE__);              \
    throw app_exception::formatted(__VA_ARGS__);                              \
  } while (0)

// The debug level: 0 is silent; copied from the -G counter after the first pass.
extern int debug_level;

// "file:function.NNNN" of the next debug line; kept until set again.
void set_debug_location(const char* file, const char* pretty_function, int line);
// Prints the stamp, the debug location, ": " and the message; no line feed is added.
// debug_printf writes only while debug_level is set; debug_line always writes.
int debug_printf(const char* format, ...) KELP_PRINTF(1, 2);
int debug_line(const char* format, ...) KELP_PRINTF(1, 2);

// A debug line from the code at hand, written when enabled holds. Components that take their
// debug level as a parameter pass their own test; DEBUG_PRINTF tests the process-wide level.
#define DEBUG_PRINTF_IF(enabled, ...)                                         \
  do {                                                                        \
    if (enabled) {                                                            \
      set_debug_location(__FILE__, __PRETTY_FUNCTION__, __LINE__);            \
      debug_line(__VA_ARGS__);                                                \
    }                                                                         \
  } while (0)

#define DEBUG_PRINTF(...) DEBUG_PRINTF_IF(debug_level != 0, __VA_ARGS__)
