// A year of saves against the history's size bound: a 1 MB chapter saved every half hour through
// four hours on each weekday of a year (2,080 saves, each a different text), on the service's
// clock moved forward save by save. Prints what the history holds at the end beside its bound, and
// the save time of the last writing week beside the first (the history must not slow saves down).
//   history_year   (run by scripts/bench.sh)
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "documents/document_saves.hpp"
#include "documents/history.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tessaly;
using namespace std::chrono_literals;

constexpr int kDays = 364;
constexpr int kSavesPerDay = 8;

double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "tessaly-history-year-XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  std::string text = "# The Long Chapter\n\n";
  while (text.size() < (1 << 20)) text += "the lantern river quietly Mara crossed over stone. ";
  const size_t base = text.size();

  core::TimePoint now = std::chrono::sys_days{std::chrono::year{2026} / 1 / 5} + 9h;  // a Monday
  core::testing::set_clock([&now] { return now; });
  std::vector<double> first_week, last_week;
  int saves = 0;
  for (int day = 0; day < kDays; ++day) {
    const bool weekday = day % 7 < 5;
    for (int i = 0; weekday && i < kSavesPerDay; ++i) {
      text.resize(base);
      text += std::to_string(++saves);
      const auto started = std::chrono::steady_clock::now();
      documents::save_document(root, documents::DocKind::kChapter, "01-long.md", text);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
              .count();
      if (day < 7) first_week.push_back(ms);
      if (day >= kDays - 7) last_week.push_back(ms);
      now += 30min;
    }
    now += 24h - (weekday ? 30min * kSavesPerDay : 0min);
  }
  const auto usage = documents::history_usage(root);
  std::error_code ec;
  fs::remove_all(root, ec);

  const double mb = 1024.0 * 1024.0;
  fmt::print(
      "a year of saves ({} saves of a 1 MB chapter): the history holds {:.0f} MB in {} versions "
      "against its bound of {:.0f} MB ({})\n",
      saves, usage.bytes / mb, usage.versions, usage.limit_bytes / mb,
      usage.bytes <= usage.limit_bytes ? "held" : "NOT held");
  fmt::print(
      "save of the 1 MB chapter with a year of history: {:.1f} ms in the last week against {:.1f} "
      "ms in the first (median of {} each)\n",
      median_ms(last_week), median_ms(first_week), last_week.size());
  return 0;
}
