/*
 * Maps names inside pipeline/ to checked paths and does the reading and writing there. The layout
 * functions build inner paths from a unit number, and the Artifacts methods turn these into real
 * paths through file() or folder(), which check them on each call. Writers return the
 * project-relative form with the pipeline/ prefix, so that result must not be passed back in as an
 * inner path.
 */
#include "pipeline/artifacts.hpp"

#include <array>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "core/json_fields.hpp"
#include "core/paths.hpp"

namespace tessaly::pipeline {
namespace {

constexpr std::array<std::string_view, 5> kCritics{"show", "voice", "palette", "continuity",
                                                   "naturalism"};

// Covers ASCII white space without depending on the locale. Bytes of multi-byte characters,
// including a non-breaking space in UTF-8, count as part of a word.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

fs::path pipeline_dir(const fs::path& root) { return core::project_folder(root, "pipeline"); }

std::string artifact_path(std::string_view inner) { return "pipeline/" + std::string(inner); }

// The width is a minimum, so 7 gives chapter_07 and 123 gives chapter_123 without being cut.
std::string unit_tag(int unit) { return fmt::format("chapter_{:02}", unit); }

std::span<const std::string_view> critic_types() { return kCritics; }

namespace layout {
std::string plan(int unit) { return fmt::format("design/{}_plan.json", unit_tag(unit)); }
// The draft and the edited chapter have separate names, so writing one leaves the other in place.
std::string draft(int unit) { return fmt::format("prose/{}_draft.md", unit_tag(unit)); }
std::string chapter(int unit) { return fmt::format("prose/{}.md", unit_tag(unit)); }
std::string critic_review(int unit, std::string_view critic) {
  return fmt::format("reviews/{}/{}.json", unit_tag(unit), critic);
}
std::string author_review(int unit) {
  return fmt::format("reviews/{}/author_review.md", unit_tag(unit));
}
std::string editorial(int unit) { return fmt::format("reviews/{}/editorial.json", unit_tag(unit)); }
std::string verify(int unit) { return fmt::format("reviews/{}/verify.json", unit_tag(unit)); }
}  // namespace layout

fs::path Artifacts::file(std::string_view inner) const {
  return core::confine_relative(root_, artifact_path(inner));
}

fs::path Artifacts::folder(std::string_view inner) const {
  return core::project_folder(root_, artifact_path(inner));
}

bool Artifacts::exists(std::string_view inner) const {
  std::error_code ec;
  // file() runs before the error code is used, so a refused path throws instead of giving false.
  return fs::is_regular_file(file(inner), ec);
}

std::optional<std::string> Artifacts::read(std::string_view inner) const {
  return core::read_file(file(inner));
}

std::optional<json> Artifacts::read_json(std::string_view inner) const {
  auto text = read(inner);
  if (!text) return std::nullopt;
  json value = core::parse_json(*text);
  // Malformed JSON gives the same nullopt as a missing file. Valid JSON of any kind is returned,
  // so a caller that needs an object must check for one.
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string Artifacts::write(std::string_view inner, std::string_view text) const {
  core::write_file_atomic(file(inner), text);
  return artifact_path(inner);
}

std::string Artifacts::write_json(std::string_view inner, const json& value) const {
  // The replace handler turns invalid UTF-8 into the replacement character; with the default
  // handler, dump would throw on such text.
  return write(inner, value.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

bool Artifacts::remove(std::string_view inner) const { return core::remove_file(file(inner)); }

size_t count_words(std::string_view text) {
  size_t words = 0;
  bool in_word = false;
  for (char c : text) {
    if (is_space(c)) {
      in_word = false;
    } else if (!in_word) {
      // A word is counted at its first character, so repeated spaces add nothing: "one  two" gives
      // 2, and text of white space alone gives 0.
      in_word = true;
      ++words;
    }
  }
  return words;
}

}  // namespace tessaly::pipeline
