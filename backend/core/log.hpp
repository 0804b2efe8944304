#pragma once
// Diagnostics go to standard error, one line each. Never pass a secret here.
#include <fmt/core.h>

#include <string_view>

namespace tessaly::core {

void log_line(std::string_view level, std::string_view text);

template <typename... Args>
void log_info(fmt::format_string<Args...> format, Args&&... args) {
  log_line("info", fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void log_error(fmt::format_string<Args...> format, Args&&... args) {
  log_line("error", fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace tessaly::core
