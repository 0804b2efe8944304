/*
 * Builds the JSON catalogue of a run's artifacts and reads single ones. output_catalogue takes
 * unit numbers from the run record, or from the outline when the record has none, and expected
 * turns them into the list of files a run should produce. add_unexpected appends whatever else
 * lies in the category folders, and each entry is then read to learn whether it exists and how
 * many words it has. output_file takes its path through confine_artifact first, since Artifacts
 * works with paths that lack the "pipeline/" prefix.
 */
#include "pipeline/outputs.hpp"

#include <algorithm>
#include <set>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "pipeline/artifacts.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/outline.hpp"
#include "pipeline/run_store.hpp"

namespace tessaly::pipeline {
namespace {

using nlohmann::json;

// One row of the catalogue. `inner` is the path inside the pipeline folder and doubles as the
// identity add_unexpected compares; an empty `group` or `critic_type` is left out of the JSON.
struct Entry {
  std::string inner;
  std::string label;
  std::string group;
  std::string critic_type;
};

// `key`, `label` and `folders` are views, so they need text that outlives the category; expected
// fills them from string literals.
struct Category {
  std::string_view key;
  std::string_view label;
  std::vector<std::string_view> folders;  // where files of this category live
  std::vector<Entry> entries;
};

std::string capitalised(std::string_view word) {
  std::string out(word);
  // std::toupper is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes, hence the cast.
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// Lists artifacts by name without looking at the disk, so files still to come appear too. The
// order of categories and entries here is the order of the catalogue.
std::vector<Category> expected(const std::vector<int>& units) {
  std::vector<Category> categories = {
      {"bible",
       "Story Bible",
       {"bible"},
       {{std::string(layout::kConcept), "Concept", "", ""},
        {std::string(layout::kOutline), "Outline", "", ""},
        {std::string(layout::kOutlineData), "Outline (data)", "", ""},
        {std::string(layout::kFormatRules), "Format rules", "", ""}}},
      {"voice",
       "Voice",
       {"voice"},
       {{std::string(layout::kVoiceCandidates), "Candidate voices", "", ""},
        {std::string(layout::kVoiceReview), "Voice review", "", ""},
        {std::string(layout::kVoiceSpec), "Locked voice spec", "", ""}}},
      {"design",
       "Design",
       {"design"},
       {{std::string(layout::kEditorialLock), "Editorial lock", "outline", ""},
        {std::string(layout::kLockedOutline), "Locked outline", "outline", ""}}},
      {"prose", "Prose", {"prose"}, {}},
      {"reviews", "Reviews", {"reviews"}, {}},
      {"manifest",
       "Manifest",
       {"manifest"},
       {{std::string(layout::kManifest), "Completion manifest", "", ""},
        {std::string(layout::kCompletionPass), "COMPLETION_PASS", "", ""},
        {std::string(layout::kRunState), "Run state", "", ""}}},
  };
  // These indexes depend on the order of the list above: a category inserted before "reviews"
  // means changing them. The references stay valid because `categories` does not grow afterwards.
  Category& design = categories[2];
  Category& prose = categories[3];
  Category& reviews = categories[4];
  for (int unit : units) {
    const std::string group = unit_tag(unit);
    design.entries.push_back({layout::plan(unit), fmt::format("Chapter {} plan", unit), group, ""});
    prose.entries.push_back(
        {layout::draft(unit), fmt::format("Chapter {} draft", unit), group, ""});
    prose.entries.push_back(
        {layout::chapter(unit), fmt::format("Chapter {} (edited)", unit), group, ""});
    // Every critic type gets its own entry, so the number of reviews per chapter follows
    // critic_types().
    for (auto critic : critic_types()) {
      reviews.entries.push_back({layout::critic_review(unit, critic),
                                 fmt::format("{} critic", capitalised(critic)), group,
                                 std::string(critic)});
    }
    reviews.entries.push_back({layout::editorial(unit), "Editorial evaluation", group, ""});
    reviews.entries.push_back({layout::verify(unit), "Verify gate", group, ""});
  }
  // Files for the whole book are added after the loop so that they follow the chapters' entries.
  prose.entries.push_back({std::string(layout::kAssembled), "Assembled novel", "assembled", ""});
  reviews.entries.push_back(
      {std::string(layout::kAdversarial), "Adversarial read", "manuscript", ""});
  return categories;
}

/// Files under the category's folders that the expected list does not name, by path.
void add_unexpected(const Artifacts& files, Category& category) {
  // Holds the paths already listed, so that a file on disk does not appear a second time.
  std::set<std::string> known;
  for (const auto& e : category.entries) known.insert(e.inner);
  std::vector<Entry> extra;
  for (auto folder : category.folders) {
    const fs::path dir = files.folder(folder);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    // With the error code, a folder that cannot be opened or walked further ends the loop, and the
    // files found so far are kept.
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      // Links are not the run's files: reading one would leave the project.
      if (it->is_symlink() || !it->is_regular_file() ||
          it->path().filename().string().starts_with("."))
        continue;
      // Two relative paths are needed: this one is comparable with the expected entries, the one
      // below gives the group. A file at "old/a.md" under the category's folder gets the group
      // "old"; one directly in the folder gets none.
      const std::string inner = it->path().lexically_relative(files.dir()).generic_string();
      if (known.count(inner)) continue;
      const fs::path relative = it->path().lexically_relative(dir);
      std::string group = relative.has_parent_path() ? relative.parent_path().generic_string() : "";
      extra.push_back({inner, it->path().filename().string(), group, ""});
    }
  }
  // Directory iteration has no defined order, so the extras are sorted to give a stable list.
  std::sort(extra.begin(), extra.end(),
            [](const Entry& a, const Entry& b) { return core::number_order_less(a.inner, b.inner); });
  category.entries.insert(category.entries.end(), extra.begin(), extra.end());
}

bool is_json(std::string_view inner) { return inner.ends_with(".json"); }

// JSON has no word count. Files under "prose/" are counted without their "# " title line, so the
// figure covers the prose alone.
std::optional<size_t> words_of(std::string_view inner, const std::string& text) {
  if (is_json(inner)) return std::nullopt;
  return count_words(inner.starts_with("prose/") ? chapter_body(text) : std::string_view(text));
}

}  // namespace

json output_catalogue(const fs::path& root) {
  const Artifacts files(root);
  std::vector<int> units = load_run(root).units;
  // A run record without units still gives per-chapter entries as long as an outline can be
  // loaded.
  if (units.empty()) units = unit_numbers(load_outline(files));
  json categories = json::array();
  for (auto& category : expected(units)) {
    add_unexpected(files, category);
    json entries = json::array();
    size_t present = 0;
    for (const auto& e : category.entries) {
      // Existence is reported from the read, so a file that yields no text is shown as absent and
      // not counted in `present`.
      auto text = files.exists(e.inner) ? files.read(e.inner) : std::nullopt;
      json entry = {
          {"path", artifact_path(e.inner)}, {"label", e.label}, {"exists", text.has_value()}};
      if (!e.group.empty()) entry["group"] = e.group;
      if (!e.critic_type.empty()) entry["critic_type"] = e.critic_type;
      if (text) {
        ++present;
        if (auto words = words_of(e.inner, *text)) entry["words"] = *words;
      }
      entries.push_back(std::move(entry));
    }
    // Braced initialisers are evaluated from left to right, so entries.size() is taken before
    // `entries` is moved from.
    categories.push_back({{"key", category.key},
                          {"label", category.label},
                          {"count", entries.size()},
                          {"exists_count", present},
                          {"entries", std::move(entries)}});
  }
  return {{"categories", std::move(categories)}};
}

std::string confine_artifact(const fs::path& root, std::string_view path) {
  constexpr std::string_view kPrefix = "pipeline/";
  // The bare prefix is refused as well, because it names the folder and not a file.
  if (!path.starts_with(kPrefix) || path.size() == kPrefix.size()) {
    throw core::bad_request(
        "An artifact path must name a file inside the project's pipeline/ folder.");
  }
  // The result is not used: this call can stop a path only by throwing, so it has to come before
  // the return.
  core::confine_relative(root, path);
  return std::string(path.substr(kPrefix.size()));
}

json output_file(const fs::path& root, std::string_view path) {
  const std::string inner = confine_artifact(root, path);
  const Artifacts files(root);
  // Any name that does not end in ".json" is reported as "markdown", whatever its extension.
  const std::string kind = is_json(inner) ? "json" : "markdown";
  // A missing file is not an error: the answer then has `exists` false, empty content and no
  // `words`.
  auto text = files.read(inner);
  json out = {{"path", std::string(path)},
              {"exists", text.has_value()},
              {"kind", kind},
              {"content", text.value_or("")}};
  if (text)
    if (auto words = words_of(inner, *text)) out["words"] = *words;
  return out;
}

}  // namespace tessaly::pipeline
