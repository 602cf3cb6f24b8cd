// The millisecond timer of -T.
#pragma once

#include <cstdint>
#include <string>

class timer {
 public:
  timer() { start(); }
  void start();
  // Milliseconds since start. The tick count is monotonic and 64 bits wide: it never wraps.
  std::uint64_t elapsed();
  // "H:MM:SS.mmm"; the hours are not limited.
  static std::string hms(std::uint64_t milliseconds);

  std::uint64_t ticklast = 0;
  std::uint64_t time_ms = 0;
};
