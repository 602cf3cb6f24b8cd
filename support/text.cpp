// strf keeps one growing buffer for the run, so that long texts are formatted in one go after
// the first miss; standard output is std::cout, synchronised with C stdio.
#include "support/text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

namespace {
// Starts at 4096 bytes and is never shrunk; the next vstrf call overwrites it, so results are
// copied out.
std::vector<char>& strf_buffer() {
  static std::vector<char> buffer(4096);
  return buffer;
}
std::string& file_error_text() {
  static std::string text;
  return text;
}
}  // namespace

// Reads errno before any string work can change it, so call this directly after the failed open.
// With errno 0 the reason becomes "(unknown error code)".
void note_open_failure(const std::string& name) {
  const int code = errno;
  const char* reason = code != 0 ? std::strerror(code) : nullptr;
  file_error_text() = "can't open " + name + " (" + (reason ? reason : "(unknown error code)") + ")";
}

void set_fileerror(const std::string& text) { file_error_text() = text; }

std::string vstrf(const char* format, va_list args) {
  std::vector<char>& buffer = strf_buffer();
  for (;;) {
    va_list copy;
    // vsnprintf uses up the list it is given, so each pass needs its own copy of args for a retry
    // to work.
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (length < 0) return std::string();
    // The length leaves out the terminating zero, so it must be strictly smaller: 4096 characters
    // in 4096 bytes were cut, and the buffer grows to 8192 for a second pass.
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    std::size_t size = buffer.size();
    while (size <= static_cast<std::size_t>(length)) size *= 2;
    buffer.assign(size, 0);
  }
}

std::string strf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vstrf(format, args);
  va_end(args);
  return text;
}

std::ostream& kout() { return std::cout; }

namespace {
// The reason of the first write to standard output that failed, for the message at the end.
int standard_output_error = 0;
// Keeps the first nonzero errno seen with a failed stream; later failures do not replace it.
void note_standard_output_state() {
  if (standard_output_error == 0 && (!std::cout.good() || std::ferror(stdout))) standard_output_error = errno;
}
}  // namespace

void print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = vstrf(format, args);
  va_end(args);
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  note_standard_output_state();
}

// Writes the text as it is: a percent sign has no special meaning here, unlike in print.
void print_text(const std::string& text) {
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  note_standard_output_state();
}

void print_flush() {
  std::cout.flush();
  note_standard_output_state();
}

bool flush_standard_output(const char* program_name) {
  // Cleared so that a code left by an earlier, unrelated call is not reported as the reason.
  errno = 0;
  std::cout.flush();
  note_standard_output_state();
  const bool flushed = std::fflush(stdout) == 0;
  // An error recorded by an earlier write takes precedence over the one from this flush.
  const int code = standard_output_error != 0 ? standard_output_error : errno;
  if (flushed && std::cout.good() && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "%s: can't write standard output (%s)\n", program_name,
               code != 0 ? std::strerror(code) : "write error");
  return false;
}

namespace {
std::string escape(const std::string& text, bool c_string) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, byte E9 would otherwise be negative and print as \xFFFFFFE9 instead of
    // \xE9.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 32 || c > 126) {
      out += strf("\\x%02X", c);
    } else {
      if (c_string && (c == '"' || c == '\\')) out += '\\';
      out += static_cast<char>(c);
    }
  }
  return out;
}
}  // namespace

std::string escape_whitespace(const std::string& text) { return escape(text, false); }
std::string escape_string(const std::string& text) { return escape(text, true); }

std::ifstream infilestream(const std::string& name, std::ios::openmode mode) {
  errno = 0;
  std::ifstream stream(name, mode | std::ios::in);
  struct stat info {};
  if (stream.good() && ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    // A directory opens as an empty file; it is refused as a file that cannot be read.
    stream.close();
    // A successful close leaves the stream good, so failbit is set by hand; errno follows last,
    // for note_open_failure to read.
    stream.setstate(std::ios::failbit);
    errno = EISDIR;
  }
  if (!stream.good()) note_open_failure(name);
  return stream;
}

// With the default mode, opening an existing file empties it.
std::ofstream outfilestream(const std::string& name, std::ios::openmode mode) {
  errno = 0;
  std::ofstream stream(name, mode | std::ios::out);
  if (!stream.good()) note_open_failure(name);
  return stream;
}

// The reference shows the latest failure or set text; a successful open does not clear it.
const std::string& fileerror() { return file_error_text(); }
