#pragma once
// The standalone relationship profiles a character's full summary folds in: those of the book
// and of its series that mention the character by full name or first name.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::profiles {

struct FoldedRelationship {
  std::string name;
  /// Its profile context text, hidden traits removed.
  std::string text;
};

/// True when `text` holds `name`, or the first word of `name` when that has three or more
/// letters, as a whole word in any letter case.
bool mentions(std::string_view text, std::string_view name);

/// At most `limit` relationship profiles that mention `character_name`, in list order.
std::vector<FoldedRelationship> relationships_mentioning(const std::filesystem::path& project_root,
                                                         std::string_view character_name,
                                                         size_t limit = 6);

}  // namespace tessaly::profiles
