#pragma once
// The author's day: the local calendar date, except that the hours before the rollover hour
// still belong to the day before (a 1 AM session counts for yesterday in night-owl mode).
#include <string>

#include "core/clock.hpp"

namespace tessaly::progress {

/// "YYYY-MM-DD" of the author's day at `at`, in the machine's time zone.
std::string author_date(core::TimePoint at, int rollover_hour);

/// The date `days` calendar days before `date` ("YYYY-MM-DD"; an unreadable date gives "").
std::string days_before(const std::string& date, int days);

}  // namespace tessaly::progress
