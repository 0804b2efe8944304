#pragma once
// Small line-level helpers shared by the chapter and scene code.
#include <string>
#include <string_view>

namespace tessaly::documents::detail {

/// Calls `visit(line, begin_offset)` for each line (without its "\n" or "\r\n") until it returns
/// false. Lines inside fenced code blocks are skipped when `skip_fences` is set.
template <typename Visit>
void for_each_line(std::string_view text, bool skip_fences, Visit visit);

/// The fence character of a code-fence line (``` or ~~~, up to three spaces of indent), else 0.
char fence_char(std::string_view line);

/// The text of a "# " heading line (trimmed), or "" when the line is no such heading.
std::string h1_text(std::string_view line);

std::string_view trim(std::string_view text);

template <typename Visit>
void for_each_line(std::string_view text, bool skip_fences, Visit visit) {
  char open_fence = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    char fence = skip_fences ? fence_char(line) : 0;
    if (fence && (!open_fence || open_fence == fence)) {
      open_fence = open_fence ? 0 : fence;
    } else if (!open_fence) {
      if (!visit(line, start)) return;
    }
    start = end + 1;
  }
}

}  // namespace tessaly::documents::detail
