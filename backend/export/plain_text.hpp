#pragma once
// Markdown as plain text for the .txt export: markup dropped, headings underlined, lists and
// quotes indented, code indented by four, scene breaks as a centred "* * *".
#include <string>
#include <string_view>

namespace tessaly::exports {

std::string markdown_to_text(std::string_view markdown);

/// A line of `text` centred in the plain-text page width.
std::string centred(std::string_view text);

}  // namespace tessaly::exports
