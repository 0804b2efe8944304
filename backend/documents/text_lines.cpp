/*
 * Examines single lines for blanks, code fences and headings; trim() returns a view into its
 * argument, which must outlive the result.
 */
#include "documents/text_lines.hpp"

namespace tessaly::documents::detail {

std::string_view trim(std::string_view text) {
  const char* blanks = " \t\r\n\f\v";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

char fence_char(std::string_view line) {
  size_t indent = 0;
  while (indent < line.size() && indent < 4 && line[indent] == ' ') ++indent;
  // The count stops at four, enough to tell that the line is indented too far to be a fence.
  if (indent > 3) return 0;
  std::string_view rest = line.substr(indent);
  if (rest.starts_with("```")) return '`';
  if (rest.starts_with("~~~")) return '~';
  return 0;
}

std::string h1_text(std::string_view line) {
  if (!line.starts_with("# ") && line != "#") return {};
  return std::string(trim(line.substr(1)));
}

}  // namespace tessaly::documents::detail
