/*
 * Looks up starter texts compiled into the program by name and hands out copies, with the list of
 * story types deciding which names count as outlines.
 */
#include "projects/scaffolds.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "core/error.hpp"
#include "projects/scaffold_texts.hpp"

namespace tessaly::projects {
namespace {

std::string_view embedded_text(std::string_view name) {
  for (const auto& scaffold : embedded::kTexts)
    if (scaffold.name == name) return scaffold.text;
  return {};
}

}  // namespace

const std::vector<std::string>& story_types() {
  static const std::vector<std::string> types = {
      "novel", "novella", "novelette", "short_story", "serial_fiction", "screenplay", "tv_pilot"};
  return types;
}

bool is_story_type(std::string_view type) {
  const auto& types = story_types();
  return std::find(types.begin(), types.end(), type) != types.end();
}

std::string outline_scaffold(std::string_view type) {
  // Testing the type first keeps other embedded names out: style_guide has a text too, but asking
  // for it as an outline gives a 400.
  if (!is_story_type(type))
    throw core::bad_request(fmt::format("'{}' is not a known story type.", type));
  return std::string(embedded_text(type));
}

std::string outline_template_for(std::string_view story_type) {
  // Every type but short_story falls back to novel, so novella and tv_pilot both record novel.
  return story_type == "short_story" ? "short_story" : "novel";
}

std::string style_guide_scaffold() { return std::string(embedded_text("style_guide")); }

}  // namespace tessaly::projects
