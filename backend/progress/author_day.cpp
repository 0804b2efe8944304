/*
 * Turns clock times into the author's dates and steps back from one date to another. Both
 * functions do their arithmetic on sys_days and share format_date, so month ends and leap years
 * come out right and the padded dates sort as plain text in calendar order.
 */
#include "progress/author_day.hpp"

#include <charconv>
#include <ctime>

#include <fmt/core.h>

namespace tessaly::progress {
namespace {

std::string format_date(std::chrono::year_month_day date) {
  return fmt::format("{:04d}-{:02d}-{:02d}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

}  // namespace

std::string author_date(core::TimePoint at, int rollover_hour) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  using namespace std::chrono;
  // std::tm counts years from 1900 and months from 0. With a rollover hour of 4, 01:30 on 1 March
  // 2023 becomes 2023-02-28.
  sys_days day = year_month_day{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                                std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  // Wall-clock hours, so that a change to or from summer time does not move the boundary.
  if (local.tm_hour < rollover_hour) day -= days{1};
  return format_date(year_month_day{day});
}

std::string days_before(const std::string& date, int count) {
  int parts[3] = {};
  const char* at = date.data();
  const char* end = date.data() + date.size();
  for (int i = 0; i < 3; ++i) {
    auto [next, error] = std::from_chars(at, end, parts[i]);
    if (error != std::errc()) return {};
    at = next;
    if (i < 2) {
      if (at == end || *at != '-') return {};
      ++at;
    }
  }
  using namespace std::chrono;
  year_month_day parsed{year{parts[0]}, month{static_cast<unsigned>(parts[1])},
                        day{static_cast<unsigned>(parts[2])}};
  // Text after the day and impossible dates such as 2023-02-30 end here. A valid 2024-03-01 with a
  // count of 1 gives 2024-02-29.
  if (at != end || !parsed.ok()) return {};
  return format_date(year_month_day{sys_days{parsed} - days{count}});
}

}  // namespace tessaly::progress
