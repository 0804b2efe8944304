/*
 * Builds the application's folder paths from the environment, with fallbacks; nothing is created
 * here.
 */
#include "core/dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tessaly::core {
namespace {

fs::path from_env_or(const char* variable, const fs::path& fallback) {
  const char* value = std::getenv(variable);
  // An unset, empty or relative value gives the fallback, so the result does not depend on the
  // working directory.
  if (value && *value && fs::path(value).is_absolute()) return fs::path(value);
  return fallback;
}

}  // namespace

fs::path home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
  // Without HOME, the user database is asked, then the temp folder serves.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return fs::temp_directory_path();
}

fs::path config_dir() { return from_env_or("XDG_CONFIG_HOME", home_dir() / ".config") / "tessaly"; }

fs::path data_dir() {
  return from_env_or("XDG_DATA_HOME", home_dir() / ".local" / "share") / "tessaly";
}

fs::path default_vault() { return home_dir() / "Documents" / "Tessaly"; }

}  // namespace tessaly::core
