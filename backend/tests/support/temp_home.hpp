#pragma once
// A throwaway HOME for one test: XDG variables cleared, no session bus (keys go to a file).
#include <filesystem>

namespace tessaly::testing {

class TempHome {
 public:
  TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  ~TempHome();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Writes a small text file, creating its folders.
void write_text(const std::filesystem::path& path, const std::string& text);
/// The whole file, or "" when missing.
std::string read_text(const std::filesystem::path& path);

}  // namespace tessaly::testing
