/*
 * Gathers a project's outline facts, word count, profiles and notes and weighs them into one
 * percentage. The outline is read first, because its header supplies both the word target and the
 * expected names. Each profile kind then yields a segment for display and adds to shared counts,
 * and those totals decide how the weights are split. The result carries the parts beside the
 * percentage, so a panel can show what it is made of.
 */
#include "progress/completion.hpp"

#include <algorithm>
#include <cmath>

#include "documents/chapters.hpp"
#include "documents/outline.hpp"
#include "documents/storage.hpp"
#include "documents/word_count.hpp"
#include "progress/profile_names.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::progress {
namespace {

using nlohmann::json;

// The four add up to 100, and progress_summary only moves points between them, so full shares give
// exactly 100 percent.
constexpr double kManuscriptWeight = 75, kOutlineWeight = 5, kProfilesWeight = 15, kNotesWeight = 5;

struct ProfileKind {
  const char* name;      // as the panel shows it
  const char* kind;      // the profiles/ sub-folder
  const char* expected;  // the outline header's list
};

constexpr ProfileKind kKinds[] = {
    {"Characters", "character", "expected_characters"},
    {"Locations", "location", "expected_locations"},
    {"Lore", "lore", "expected_lore"},
    {"Relationships", "relationship", "expected_relationships"},
};

struct Counts {
  size_t expected = 0, matched = 0;
};

// Builds the display record of one kind and adds its numbers to counts, which run on across all
// kinds. Profiles from every owner folder are pooled, so a name counts as matched when either the
// project or its series has it. A name listed twice in the outline counts twice.
json profile_segment(const ProfileKind& kind, const std::vector<std::string>& expected,
                     const std::vector<fs::path>& owners, Counts& counts) {
  std::vector<ProfileName> profiles;
  for (const auto& owner : owners) {
    auto found = profiles_of_kind(owner, kind.kind);
    profiles.insert(profiles.end(), found.begin(), found.end());
  }
  json matched = json::array(), unmatched = json::array();
  for (const auto& name : expected) {
    bool has = std::any_of(profiles.begin(), profiles.end(),
                           [&](const ProfileName& profile) { return names_profile(name, profile); });
    (has ? matched : unmatched).push_back(name);
  }
  counts.expected += expected.size();
  counts.matched += matched.size();
  return {{"name", kind.name},
          {"expected", expected.size()},
          {"actual", profiles.size()},
          {"matched_names", matched},
          {"unmatched_names", unmatched}};
}

// Looks at the top level of the notes folder only. Hidden files and outline.md are left out, and a
// folder that can't be opened gives 0 through the error code instead of an exception.
size_t other_note_files(const fs::path& root) {
  size_t count = 0;
  std::error_code ec;
  for (fs::directory_iterator it(documents::notes_dir(root), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && !name.starts_with('.') && name != "outline.md") ++count;
  }
  return count;
}

// Keeps one decimal: 47.26 becomes 47.3.
double rounded(double value) { return std::round(value * 10) / 10; }

}  // namespace

json progress_summary(const fs::path& root) {
  projects::ProjectMeta meta = projects::read_meta(root);
  documents::OutlineFacts outline = documents::outline_facts(root);

  std::vector<fs::path> owners = {root};
  if (meta.series_path && !meta.series_path->empty()) owners.emplace_back(*meta.series_path);
  Counts counts;
  json segments = json::array();
  for (const auto& kind : kKinds)
    segments.push_back(profile_segment(kind, outline.header.expected[kind.expected], owners, counts));

  auto words = static_cast<long long>(documents::manuscript_word_count(root));
  long long target = outline.header.target_word_count.value_or(0);
  size_t notes = other_note_files(root);

  // Needs the finished counts, so the loop over the kinds has to come first. With no expected
  // names the manuscript weighs 90 and profiles 0; a single expected name brings back 75 and 15.
  double profiles_weight = counts.expected > 0 ? kProfilesWeight : 0;
  double manuscript_weight = kManuscriptWeight + (kProfilesWeight - profiles_weight);
  // Capped at 1 so that words beyond the target can't make up for missing parts. A missing, zero
  // or negative target gives 0 and avoids the division.
  double manuscript_share = target > 0 ? std::min(1.0, static_cast<double>(words) / target) : 0;
  double outline_share = outline.has_frontmatter ? 1 : outline.present ? 0.5 : 0;
  double profile_share = counts.expected > 0 ? static_cast<double>(counts.matched) / counts.expected : 0;
  double notes_share = notes > 0 ? 1 : 0;
  bool serial = meta.story_type == "serial_fiction";
  // With 30,000 of 60,000 words, a readable outline header, 3 of 4 names and one note, this is
  // 37.5 + 5 + 11.25 + 5 = 58.75, reported as 58.8.
  double percent = manuscript_weight * manuscript_share + kOutlineWeight * outline_share +
                   profiles_weight * profile_share + kNotesWeight * notes_share;

  // A serial still gets the percent key, set to 0, so readers must check is_serial before showing
  // it.
  return {{"percent", serial ? 0 : rounded(percent)},
          {"is_serial", serial},
          {"manuscript",
           {{"actual_words", words},
            {"target_words", std::max(0LL, target)},
            {"chapter_count", documents::list_chapters(root).size()},
            {"weight", manuscript_weight}}},
          {"outline",
           {{"weight", kOutlineWeight},
            {"present", outline.present},
            {"has_frontmatter", outline.has_frontmatter}}},
          {"profiles", {{"weight", profiles_weight}, {"subsegments", segments}}},
          {"notes", {{"weight", kNotesWeight}, {"present", notes > 0}, {"file_count", notes}}}};
}

}  // namespace tessaly::progress
