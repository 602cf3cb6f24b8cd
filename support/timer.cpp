/*
 * Measures the milliseconds between start and elapsed from the platform's tick count, and formats
 * such spans as text.
 */
#include "support/timer.h"

#include "support/platform.h"
#include "support/text.h"

void timer::start() { ticklast = platform::tick_count_ms(); }

std::uint64_t timer::elapsed() {
  const std::uint64_t now = platform::tick_count_ms();
  time_ms = now - ticklast;
  return time_ms;
}

std::string timer::hms(std::uint64_t milliseconds) {
  const unsigned long long ms = milliseconds;
  // For example, 3723004 gives 1:02:03.004.
  return strf("%llu:%02llu:%02llu.%03llu", ms / 3600000u, (ms / 60000u) % 60u, (ms / 1000u) % 60u, ms % 1000u);
}
