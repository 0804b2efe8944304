#pragma once
// The service's one clock, so that tests can fake the time (dates of the author's day, names
// of dated folders).
#include <chrono>
#include <functional>

namespace tessaly::core {

using TimePoint = std::chrono::system_clock::time_point;

/// The current time: the system clock, unless a test replaced it.
TimePoint now();

namespace testing {
/// Replaces the clock; an empty function restores the system clock.
void set_clock(std::function<TimePoint()> clock);
}  // namespace testing

}  // namespace tessaly::core
