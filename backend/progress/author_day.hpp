#pragma once
// The author's day: the local calendar date, except that the hours before the rollover hour
// still belong to the day before (a 1 AM session counts for yesterday in night-owl mode).
#include <chrono>
#include <functional>
#include <string>

namespace tessaly::progress {

using TimePoint = std::chrono::system_clock::time_point;

/// The current time (the system clock, unless a test replaced it).
TimePoint now();

/// "YYYY-MM-DD" of the author's day at `at`, in the machine's time zone.
std::string author_date(TimePoint at, int rollover_hour);

/// The date `days` calendar days before `date` ("YYYY-MM-DD"; an unreadable date gives "").
std::string days_before(const std::string& date, int days);

namespace testing {
/// Replaces the clock; an empty function restores the system clock.
void set_clock(std::function<TimePoint()> clock);
}  // namespace testing

}  // namespace tessaly::progress
