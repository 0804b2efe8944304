/*
 * Reads the time from a replaceable function guarded by a mutex.
 */
#include "core/clock.hpp"

#include <mutex>

namespace tessaly::core {
namespace {

std::mutex clock_mutex;
std::function<TimePoint()> clock_override;

}  // namespace

TimePoint now() {
  std::lock_guard guard(clock_mutex);
  // The replacement runs under the lock, so it must not call now() itself.
  return clock_override ? clock_override() : std::chrono::system_clock::now();
}

namespace testing {
void set_clock(std::function<TimePoint()> clock) {
  std::lock_guard guard(clock_mutex);
  clock_override = std::move(clock);
}
}  // namespace testing

}  // namespace tessaly::core
