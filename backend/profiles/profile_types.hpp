#pragma once
// The profile types, their section templates and the importance levels of trait blocks.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaly::profiles {

struct SectionTemplate {
  std::string_view key;
  std::string_view heading;
  bool has_trait_blocks = false;
};

struct ProfileType {
  std::string_view key;
  std::string_view plural;
  std::string_view singular;
  std::span<const SectionTemplate> sections;
  /// True for the two summary types, which live in the chapter and scene summary files.
  bool is_summary = false;
};

/// Every type, in table order.
std::span<const ProfileType> profile_types();

/// The type with this key, or nullptr.
const ProfileType* find_type(std::string_view key);

/// The type with this key; 400 naming the known keys otherwise.
const ProfileType& require_type(std::string_view key);

/// The template section with this key, or nullptr.
const SectionTemplate* find_section(const ProfileType& type, std::string_view key);

/// The template section whose heading (any letter case) or key is `heading`, or nullptr.
const SectionTemplate* section_for_heading(const ProfileType& type, std::string_view heading);

/// The importance levels, strongest first.
std::span<const std::string_view> importance_levels();

/// The level named by `text` in any letter case, as its key; nullopt for anything else.
std::optional<std::string_view> importance_level(std::string_view text);

}  // namespace tessaly::profiles
