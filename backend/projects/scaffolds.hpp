#pragma once
// The starter texts of a new project: one outline scaffold per story type and a style guide.
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::projects {

/// The story types a project may have, in the order the project home offers them.
const std::vector<std::string>& story_types();
bool is_story_type(std::string_view type);

/// The outline scaffold of a story type or outline template (`novel`, `short_story`, …).
/// 400 for an unknown type.
std::string outline_scaffold(std::string_view type);

/// The outline template a new project of this type records (`short_story` or `novel`).
std::string outline_template_for(std::string_view story_type);

std::string style_guide_scaffold();

}  // namespace tessaly::projects
