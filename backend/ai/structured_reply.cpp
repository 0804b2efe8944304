/*
 * Finds usable content in model replies that may carry code fences or surrounding prose.
 * extract_json goes from the strictest reading to the loosest, and parse_structure decides at each
 * stage whether a candidate counts. strip_outer_fence returns a view into its argument, so that
 * text must outlive the result.
 */
#include "ai/structured_reply.hpp"

#include "core/json_fields.hpp"
#include "core/text.hpp"

namespace tessaly::ai {
namespace {

using nlohmann::json;

// Bounds the work on long prose with many brackets, since each candidate may be scanned to the end
// of the text.
constexpr size_t kMaxCandidates = 64;

std::optional<json> parse_structure(std::string_view text) {
  text = core::trim_view(text);
  // Only objects and arrays count; a bare number or quoted string is valid JSON but is refused.
  if (text.empty() || (text.front() != '{' && text.front() != '[')) return std::nullopt;
  json value = core::parse_json(text);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

/// The end (one past) of the balanced structure opening at `start`, honouring strings.
size_t balanced_end(std::string_view text, size_t start) {
  // Braces and brackets share one counter, so a mismatched pair is left for the parser to refuse.
  // For {"a": "}"} the quoted brace is ignored and the result is 10.
  int depth = 0;
  bool in_string = false;
  for (size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"')
      in_string = true;
    else if (c == '{' || c == '[')
      ++depth;
    else if ((c == '}' || c == ']') && --depth == 0)
      return i + 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view strip_outer_fence(std::string_view text) {
  std::string_view t = core::trim_view(text);
  // Below six characters the opening and closing fence would share backticks.
  if (!t.starts_with("```") || !t.ends_with("```") || t.size() < 6) return text;
  size_t body = t.find('\n');
  if (body == std::string_view::npos) return text;
  std::string_view inner = t.substr(body + 1, t.size() - 3 - (body + 1));
  if (inner.find("```") != std::string_view::npos) return text;  // several blocks: leave it alone
  return core::trim_view(inner);
}

std::optional<json> extract_json(std::string_view text) {
  if (auto whole = parse_structure(text)) return whole;
  for (size_t open = text.find("```"); open != std::string_view::npos;) {
    size_t body = text.find('\n', open);
    if (body == std::string_view::npos) break;
    size_t close = text.find("```", body);
    if (close == std::string_view::npos) break;
    // Starts after the opening line, which skips a language tag such as "json".
    if (auto fenced = parse_structure(text.substr(body + 1, close - body - 1))) return fenced;
    open = text.find("```", close + 3);
  }
  size_t tried = 0;
  // Moves on by one character, not past the failed candidate, so inner structures get a turn: {see
  // [1, 2]} does not parse, but [1, 2] is then found.
  for (size_t start = text.find_first_of("{[");
       start != std::string_view::npos && tried < kMaxCandidates;
       start = text.find_first_of("{[", start + 1), ++tried) {
    size_t end = balanced_end(text, start);
    if (end == std::string_view::npos) continue;
    if (auto found = parse_structure(text.substr(start, end - start))) return found;
  }
  return std::nullopt;
}

}  // namespace tessaly::ai
