/*
 * Makes a temporary directory the HOME of the whole test process, deletes it afterwards, and gives
 * tests helpers for whole files.
 */
#include "support/temp_home.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessaly::testing {

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer.
  path_ = ::mkdtemp(pattern.data());
  ::setenv("HOME", path_.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TempHome::~TempHome() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which matters in a destructor.
  std::filesystem::remove_all(path_, ec);
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace tessaly::testing
