// Standard output of the enclosed code, as text (unit tests).
#pragma once

#include <iostream>
#include <sstream>
#include <string>

class captured_output {
 public:
  captured_output() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
  ~captured_output() { std::cout.rdbuf(old_); }
  captured_output(const captured_output&) = delete;
  captured_output& operator=(const captured_output&) = delete;
  std::string text() const { return buffer_.str(); }

 private:
  std::ostringstream buffer_;
  std::streambuf* old_;
};
