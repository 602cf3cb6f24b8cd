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

// The debug level: 0 is silent; copied from the -G counter after the first pass.
extern int debug_level;

// "file:function.NNNN" of the next debug line; kept until set again.
void set_debug_location(const char* file, const char* pretty_function, int line);
// Prints the stamp, the debug location, ": " and the message; no line feed is added.
int debug_printf(const char* format, ...) KELP_PRINTF(1, 2);
// The same line whatever the process-wide level: for callers that were handed their own level.
int debug_line(const char* format, ...) KELP_PRINTF(1, 2);

// A debug line when level is non-zero: code that is handed its debug level uses DEBUG_TRACE,
// the rest DEBUG_PRINTF with the process-wide level.
#define DEBUG_TRACE(level, ...)                                               \
  do {                                                                        \
    if (level) {                                                              \
      set_debug_location(__FILE__, __PRETTY_FUNCTION__, __LINE__);            \
      debug_line(__VA_ARGS__);                                                \
    }                                                                         \
  } while (0)
#define DEBUG_PRINTF(...)                                                     \
  do {                                                                        \
    if (debug_level) {                                                        \
      set_debug_location(__FILE__, __PRETTY_FUNCTION__, __LINE__);            \
      debug_printf(__VA_ARGS__);                                              \
    }                                                                         \
  } while (0)
