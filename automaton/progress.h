// The one-line progress display of -P, which the state loops of the automaton refresh.
#pragma once

#include <cstdint>
#include <string>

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
