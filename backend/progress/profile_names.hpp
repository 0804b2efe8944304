#pragma once
// The names of a project's profiles by kind, and names compared the way an author means them:
// "Kaël" and "kael" are one person.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::progress {

namespace fs = std::filesystem;

struct ProfileName {
  std::string name;  // the profile's "name", else its "# " heading, else its file name
  std::string stem;  // the file name without ".md"
};

/// The profiles of one kind ("character", "location", "lore", "relationship") in the
/// profiles/ folder of `owner` (a project or its series), read from their YAML header.
std::vector<ProfileName> profiles_of_kind(const fs::path& owner, std::string_view kind);

/// A name folded for comparison: lower case, Latin accents removed, blanks collapsed.
std::string fold_name(std::string_view name);

/// True when `expected` names this profile (folded names equal, or its file name is the
/// expected name made into a file name).
bool names_profile(std::string_view expected, const ProfileName& profile);

}  // namespace tessaly::progress
