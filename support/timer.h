// The millisecond timer of -T and the one-line progress display of -P.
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

// The progress bar: "  states:", count / total, the percentage and a bar of '#' up to the
// console width. When standard output is not a terminal an 80-column console is assumed, so
// redirected output gets the same deterministic lines a terminal shows.
class progress {
 public:
  void set_total(std::int64_t total);
  void update(std::int64_t count);
  void draw();
  // The text in front of the bar, for the current count.
  std::string text() const;

 private:
  void reset();
  std::int64_t filled_for(std::int64_t count) const;

  std::string label_ = "  states:";
  std::int64_t total_ = 100;
  std::int64_t count_ = 0;
  int digits_ = 3;
  int console_width_ = 80;
  int bar_width_ = 0;
  std::int64_t filled_ = 0;
  std::int64_t empty_ = 0;
  bool drawn_ = false;
  bool redraw_ = false;
};

// The process-wide display that -P drives.
progress& progress_display();
