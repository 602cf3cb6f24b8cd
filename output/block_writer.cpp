/*
 * Passes the buffered text to the stream on request, when room runs out and at destruction, and
 * enlarges the block for a text that exceeds it.
 */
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
  // Comes before the reset, which discards the old block; it leaves used_ at 0, so the block's
  // start is free.
  flush();
  if (n > size_) {  // a text longer than a block: a block that holds it
    block_.reset(new char[n]);
    size_ = n;
  }
  return block_.get();
}

const char block_writer::digit_pairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
