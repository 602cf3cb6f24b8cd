#include "output/block_writer.h"

#include <cstring>
#include <ostream>

namespace {

constexpr std::size_t block_size = 1u << 16;

}  // namespace

block_writer::block_writer(std::ostream& out) : out_(out), block_(new char[block_size]), size_(block_size) {}

block_writer::~block_writer() { flush(); }

void block_writer::flush() {
  if (used_) out_.write(block_.get(), static_cast<std::streamsize>(used_));
  used_ = 0;
}

char* block_writer::make_room(std::size_t n) {
  flush();
  if (n > size_) {  // a text longer than a block: a block that holds it
    block_.reset(new char[n]);
    size_ = n;
  }
  return block_.get();
}

char* block_writer::format_number(char* at, int value, std::size_t width) {
  // The digits right-aligned at the end of a blank area, copied as one piece when they and
  // their padding fit in it.
  constexpr std::size_t area = 16;
  char text[2 * area];
  std::memset(text, ' ', sizeof text);
  char* const end = text + area;
  char* p = end;
  // The magnitude as unsigned, so that the smallest int has one too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  static const char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (magnitude >= 100) {
    const unsigned pair = magnitude % 100 * 2;
    magnitude /= 100;
    p -= 2;
    std::memcpy(p, pairs + pair, 2);
  }
  if (magnitude >= 10) {
    p -= 2;
    std::memcpy(p, pairs + magnitude * 2, 2);
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--p = '-';
  const std::size_t length = static_cast<std::size_t>(end - p);
  const std::size_t total = length < width ? width : length;
  if (total <= area) {
    std::memcpy(at, end - total, area);
  } else {
    std::memset(at, ' ', total - length);
    std::memcpy(at + total - length, p, length);
  }
  return at + total;
}

std::size_t block_writer::long_number(int value, std::size_t width) {
  char* const at = room(number_room(width));
  const std::size_t total = static_cast<std::size_t>(format_number(at, value, width) - at);
  used_ += total;
  return total;
}
