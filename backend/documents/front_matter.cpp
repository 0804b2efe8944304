/*
 * Separates a Markdown text into the name its YAML header gives and the text after that header.
 * The body is put together before the YAML is parsed, so a header that cannot be read costs only
 * the name.
 */
#include "documents/front_matter.hpp"

#include <yaml-cpp/yaml.h>

#include "documents/outline_parts.hpp"

namespace tessaly::documents {

FrontMatter read_front_matter(std::string_view text) {
  outline::OutlineParts parts = outline::split(text);
  FrontMatter result;
  result.body = parts.preamble;
  for (const auto& section : parts.sections) result.body += section.raw();
  if (!parts.header) return result;
  try {
    YAML::Node header = YAML::Load(outline::unix_newlines(parts.header->yaml));
    if (!header.IsMap()) return result;
    for (const char* key : {"name", "title"}) {
      // An empty "name", or one that holds a list or map, is passed over and "title" gets its
      // turn.
      if (auto value = header[key]; value && value.IsScalar() && !value.Scalar().empty()) {
        result.name = value.Scalar();
        break;
      }
    }
  } catch (const YAML::Exception&) {
    // A header that is not YAML names nothing.
  }
  return result;
}

}  // namespace tessaly::documents
