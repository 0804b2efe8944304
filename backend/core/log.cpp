/*
 * A function-local mutex serialises writers from different threads, and explicit lengths let
 * printf take views without a terminating NUL.
 */
#include "core/log.hpp"

#include <cstdio>
#include <mutex>

namespace tessaly::core {

void log_line(std::string_view level, std::string_view text) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fprintf(stderr, "tessaly-backend [%.*s] %.*s\n", static_cast<int>(level.size()), level.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace tessaly::core
