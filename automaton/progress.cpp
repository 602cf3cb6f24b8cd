/*
 * Draws a one-line counter with a bar that is rewritten in place. A changed total recomputes the
 * layout through reset; update then draws only when the number of filled cells changes or a draw
 * is pending. Both update and draw measure the bar with filled_for, so the comparison is against
 * what was last printed.
 */
#include "automaton/progress.h"

#include <algorithm>
#include <cmath>

#include "support/platform.h"
#include "support/text.h"

void progress::set_total(std::int64_t total) {
  if (total == total_) return;
  total_ = total;
  reset();
}

std::string progress::text() const {
  const double percent = total_ > 0 ? static_cast<double>(count_) / static_cast<double>(total_) * 100.0 : 0.0;
  return label_ + strf(" %*lld / %*lld", digits_, static_cast<long long>(count_), digits_,
                       static_cast<long long>(total_)) +
         strf(" %6.2f%%", percent) + " [";
}

std::int64_t progress::filled_for(std::int64_t count) const {
  if (bar_width_ <= 0 || total_ <= 0) return 0;
  // Adding 0.5 rounds to the nearest cell: 50 of 100 on 49 cells gives 24.5 + 0.5, so 25.
  const auto part = static_cast<std::int64_t>(static_cast<double>(count) / static_cast<double>(total_) * bar_width_ + 0.5);
  return std::min<std::int64_t>(bar_width_, part);
}

void progress::reset() {
  const int width = platform::console_width();
  console_width_ = width > 0 ? width : 80;
  // Must be set before bar_width_, because text() pads with it: a total of 100 gives 3 digits, a
  // text of 29 characters and, on 80 columns, a bar of 80 - 29 - 2 = 49.
  digits_ = total_ > 0 ? static_cast<int>(std::ceil(std::log10(static_cast<double>(total_)))) + 1 : 1;
  bar_width_ = console_width_ - static_cast<int>(text().size()) - 2;
  filled_ = filled_for(count_);
  empty_ = std::max<std::int64_t>(0, bar_width_ - filled_);
  drawn_ = false;
  redraw_ = true;
}

void progress::update(std::int64_t count) {
  if (count < count_) redraw_ = true;
  count_ = std::min(count, total_);
  if (redraw_ || !drawn_ || filled_for(count_) != filled_) draw();
}

void progress::draw() {
  std::string line = text();
  filled_ = filled_for(count_);
  empty_ = std::max<std::int64_t>(0, bar_width_ - filled_);
  line.append(static_cast<std::size_t>(filled_), '#');
  // The blanks and the bracket stay on the console after the first draw, so later ones end at the
  // '#' run.
  if (!drawn_) {
    line.append(static_cast<std::size_t>(empty_), ' ');
    line += ']';
  }
  line += '\r';
  print_text(line);
  print_flush();
  drawn_ = true;
  redraw_ = false;
}
