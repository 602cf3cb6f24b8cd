// Formatting and printing helpers shared by every subsystem: strf, the one writer of standard
// output, the trace and C-string escape forms, file streams that remember why they failed to
// open, and the file-name helpers of the compile driver.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <fstream>
#include <ios>
#include <iosfwd>
#include <string>

#define KELP_PRINTF(f, a) __attribute__((format(printf, f, a)))

// printf-style formatting into a string.
std::string strf(const char* format, ...) KELP_PRINTF(1, 2);
std::string vstrf(const char* format, va_list args) KELP_PRINTF(1, 0);

// The one writer of standard output. Everything the program prints goes through these.
std::ostream& kout();
void print(const char* format, ...) KELP_PRINTF(1, 2);
void print_text(const std::string& text);
void print_flush();

// Line feed, tab, carriage return as \n \t \r; any other byte below 32 or above 126 as \xHH.
std::string escape_whitespace(const std::string& text);
// As escape_whitespace, and a double quote or backslash gets a backslash in front.
std::string escape_string(const std::string& text);

// File streams: on failure the stream is returned anyway and fileerror() holds
// "can't open NAME (system reason)".
std::ifstream infilestream(const std::string& name, std::ios::openmode mode = std::ios::in);
std::ofstream outfilestream(const std::string& name, std::ios::openmode mode = std::ios::out);
const std::string& fileerror();

// An output file written under a temporary name beside it and moved onto its own name by
// commit() only, so that a run which fails or is cut off never leaves a partial file (and an
// existing file stays as it was). Destroyed uncommitted, the temporary file goes away.
class staged_output_file {
 public:
  // On failure stream() is not good and fileerror() holds "can't open NAME (reason)".
  explicit staged_output_file(const std::string& name);
  ~staged_output_file();
  staged_output_file(const staged_output_file&) = delete;
  staged_output_file& operator=(const staged_output_file&) = delete;

  std::ostream& stream() { return out_; }
  // Closes and renames; false (with fileerror() set) when writing or renaming failed.
  bool commit();

 private:
  std::string name_, temporary_;
  std::ofstream out_;
  bool committed_ = false;
};

// Removes the temporary file of the staged output being written, if there is one. Only
// async-signal-safe calls: the interrupt handler uses it.
void remove_staged_output_now();

// Path up to its last / or \ (exclusive), "." when there is none.
std::string dirname(const std::string& path);
// Part after the last /, \ or :, without its last dot and what follows.
std::string basename_without_extension(const std::string& path);
