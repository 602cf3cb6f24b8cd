// The writer of the long runs of table text: it lays the text out in a block of its own and
// hands it to the stream a block at a time, so that a row of numbers costs no formatter call,
// no string and no stream call per cell.
#pragma once

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>

class block_writer {
 public:
  explicit block_writer(std::ostream& out);
  ~block_writer();  // writes what is left
  block_writer(const block_writer&) = delete;
  block_writer& operator=(const block_writer&) = delete;

  void text(const char* s, std::size_t n) { std::memcpy(room(n), s, n), used_ += n; }
  void text(const std::string& s) { text(s.data(), s.size()); }
  void text(const char* s) { text(s, std::strlen(s)); }
  // The n <= N first characters of an N-character slot, copied as a whole.
  template <std::size_t N>
  void slot(const char* s, std::size_t n) {
    std::memcpy(room(N), s, N), used_ += n;
  }
  // What "%-*s" gives for s and width.
  void left(const std::string& s, std::size_t width) {
    text(s);
    if (s.size() < width) fill(' ', width - s.size());
  }
  void put(char c) { *room(1) = c, ++used_; }
  void fill(char c, std::size_t n) { std::memset(room(n), c, n), used_ += n; }
  // What "%*d" gives for value and width; the count of characters written.
  std::size_t number(int value, std::size_t width) {
    char* const at = room(number_room(width));
    const std::size_t total = static_cast<std::size_t>(format_number(at, value, width) - at);
    used_ += total;
    return total;
  }
  // The same written at `at`, which has room for number_room(width) bytes; the end of the text.
  static char* format_number(char* at, int value, std::size_t width) {
    // The magnitude as unsigned, so that the smallest int has one too.
    unsigned rest = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    std::size_t length = rest < 10           ? 1
                         : rest < 100        ? 2
                         : rest < 1000       ? 3
                         : rest < 10000      ? 4
                         : rest < 100000     ? 5
                         : rest < 1000000    ? 6
                         : rest < 10000000   ? 7
                         : rest < 100000000  ? 8
                         : rest < 1000000000 ? 9
                                             : 10;
    if (value < 0) ++length;
    const std::size_t total = length < width ? width : length;
    // The padding: a fixed run of blanks where that covers it; the digits go over its end.
    if (total <= 16)
      std::memcpy(at, "                ", 16);
    else
      std::memset(at, ' ', total - length);
    char* const end = at + total;
    char* p = end;
    while (rest >= 100) {
      p -= 2;
      std::memcpy(p, digit_pairs + rest % 100 * 2, 2);
      rest /= 100;
    }
    if (rest >= 10) {
      p -= 2;
      std::memcpy(p, digit_pairs + rest * 2, 2);
    } else {
      *--p = static_cast<char>('0' + rest);
    }
    if (value < 0) *--p = '-';
    return end;
  }
  static constexpr std::size_t number_room(std::size_t width) { return width > 16 ? width : 16; }
  // Room for n bytes at the end of the text, for a loop that writes through the pointer and
  // then hands the end of what it wrote to wrote(). Whatever lies between is not text.
  char* reserve(std::size_t n) { return room(n); }
  void wrote(const char* end) { used_ = static_cast<std::size_t>(end - block_.get()); }
  // Hands the text so far to the stream.
  void flush();

 private:
  // n bytes of room at used_, flushing or growing the block for them.
  char* room(std::size_t n) { return used_ + n <= size_ ? block_.get() + used_ : make_room(n); }
  char* make_room(std::size_t n);
  static const char digit_pairs[201];  // "00" to "99"

  std::ostream& out_;
  std::unique_ptr<char[]> block_;
  std::size_t size_;
  std::size_t used_ = 0;
};
