// Formatting and printing helpers shared by every subsystem and by parser programs: strf, the
// one writer of standard output, the trace and C-string escape forms, and file streams that
// remember why they failed to open.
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
// Flushes standard output. When a write to it or the flush failed, prints "NAME: can't write
// standard output (reason)" on standard error and returns false: output that was lost must not
// end with success.
bool flush_standard_output(const char* program_name);

// Line feed, tab, carriage return as \n \t \r; any other byte below 32 or above 126 as \xHH.
std::string escape_whitespace(const std::string& text);
// As escape_whitespace, and a double quote or backslash gets a backslash in front.
std::string escape_string(const std::string& text);

// File streams: on failure the stream is returned anyway and fileerror() holds
// "can't open NAME (system reason)".
std::ifstream infilestream(const std::string& name, std::ios::openmode mode = std::ios::in);
std::ofstream outfilestream(const std::string& name, std::ios::openmode mode = std::ios::out);
const std::string& fileerror();
// Sets fileerror() to "can't open NAME (reason)" from errno, or to the given text.
void note_open_failure(const std::string& name);
void set_fileerror(const std::string& text);
