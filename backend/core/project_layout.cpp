/*
 * Decides by the first component of a relative folder, so "notes/a/b" passes through "notes"; an
 * empty folder is judged by the file name.
 */
#include "core/project_layout.hpp"

#include <algorithm>

namespace tessaly::core::layout {

bool holds(const std::filesystem::path& folder, std::string_view name) {
  const auto listed = [](const auto& list, std::string_view entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
  };
  if (folder.empty()) return listed(kRootFiles, name);
  if (folder.is_absolute()) return false;
  return listed(kFolders, folder.begin()->string());
}

}  // namespace tessaly::core::layout
