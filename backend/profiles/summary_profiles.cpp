/*
 * Presents chapter and scene summaries as profile records, while the summaries storage keeps the
 * files. One summary file holds the overall text first and then, only when some section has
 * content, the Markdown sections; compose_summary_text writes that form and read_summary_text
 * splits it again. Loading takes a version from what is on disk, and saving compares that version
 * under the folder lock before it writes. A chapter summary goes by its chapter's file name, a
 * scene summary by chapter name and scene number.
 */
#include "profiles/summary_profiles.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/core.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "core/atomic_file.hpp"
#include "documents/chapters.hpp"
#include "documents/versions.hpp"
#include "profiles/section_text.hpp"
#include "summaries/storage.hpp"

namespace tessaly::profiles::summary_profiles {
namespace {

// The summary files belong to the summaries domain; profiles only call its public functions.
namespace storage = ::tessaly::summaries;

// Every type with another key is handled as a scene summary in this namespace.
bool is_chapter(const ProfileType& type) { return type.key == "chapter_summary"; }

/// In the summary text above the sections only the type's own headings are markers, so a drafted
/// brief with headings of its own ("## Events") is read as written.
Grammar summary_grammar(const ProfileType& type) {
  return Grammar{&type, false, false, false, false};
}
Grammar sections_grammar(const ProfileType& type) {
  // Below the first template heading any "## " line opens a section, so sections outside the
  // template survive too. "# Full AI Summary" is plain text here, because the overall text stands
  // at the top of the file.
  return Grammar{&type, true, true, false, true};
}

struct SceneName {
  std::string chapter;  // file name of the chapter
  int index = 0;
};

// Turns "01-the-gate/03.md" into chapter file "01-the-gate.md" and index 3. Without a slash the
// number stays empty, and the name is refused below.
SceneName scene_name(std::string_view filename) {
  const size_t slash = filename.find('/');
  const std::string_view stem = filename.substr(0, slash);
  std::string_view number = slash == std::string_view::npos ? "" : filename.substr(slash + 1);
  int index = 0;
  if (number.ends_with(".md")) {
    number.remove_suffix(3);
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
    // A failed parse, an overflow or characters left over ("3x") all become 0, which the range
    // check refuses.
    if (error != std::errc() || end != number.data() + number.size()) index = 0;
  }
  if (stem.empty() || index < 1 || index > 9999)
    throw core::bad_request(fmt::format(
        "'{}' does not name a scene summary (chapter name, a slash and the scene number, "
        "such as 01-the-gate/03.md).",
        filename));
  return {std::string(stem) + ".md", index};
}

std::string scene_filename(std::string_view chapter, int index) {
  // Swaps the chapter's three-character ending ".md" for the scene number, padded to at least two
  // digits: 3 gives "03" and 120 gives "120". scene_name reads the result back.
  return fmt::format("{}/{:02d}.md", chapter.substr(0, chapter.size() - 3), index);
}

std::string scene_label(int index) { return fmt::format("Scene {}", index); }

ProfileRecord base_record(const ProfileType& type, std::string filename, std::string name,
                          std::string role) {
  ProfileRecord record;
  record.type = std::string(type.key);
  record.filename = std::move(filename);
  record.name = std::move(name);
  record.role = std::move(role);
  return record;
}

/// What a scene summary's version is taken from: its title and its text.
std::string scene_text(const storage::SceneSummary& scene) {
  // With the title included, renaming a scene changes its version just as editing its text does.
  return fmt::format("{}\n{}", scene.title, scene.content);
}

/// The summary as it is on disk now, in the form its version is taken from.
std::optional<std::string> summary_on_disk(const fs::path& root, const ProfileType& type,
                                           std::string_view filename) {
  // Must give exactly the string that load_chapter and load_scene take their version from, or
  // saves of unchanged summaries would be refused as conflicts.
  if (is_chapter(type)) return storage::read_chapter_summary(root, filename);
  const SceneName name = scene_name(filename);
  auto scene = storage::read_scene_summary(root, name.chapter, name.index);
  return scene ? std::optional<std::string>(scene_text(*scene)) : std::nullopt;
}

ProfileRecord load_chapter(const fs::path& root, const ProfileType& type,
                           std::string_view chapter) {
  auto text = storage::read_chapter_summary(root, chapter);
  if (!text) throw core::not_found(fmt::format("The chapter {} has no summary.", chapter));
  // The name comes from the chapter's stored title, not from the summary file.
  ProfileRecord record =
      base_record(type, std::string(chapter), documents::stored_chapter_title(root, chapter), "");
  record.extra["chapter_filename"] = chapter;
  read_summary_text(*text, type, record);
  record.version = documents::content_version(*text);
  return record;
}

ProfileRecord load_scene(const fs::path& root, const ProfileType& type, const SceneName& name) {
  auto scene = storage::read_scene_summary(root, name.chapter, name.index);
  if (!scene)
    throw core::not_found(fmt::format("Scene {} of {} has no summary.", name.index, name.chapter));
  // A scene with a blank title is shown as "Scene 3" or the like, while its version is still taken
  // from the stored title.
  ProfileRecord record = base_record(
      type, scene_filename(name.chapter, name.index),
      core::trim_view(scene->title).empty() ? scene_label(name.index) : scene->title,
      fmt::format("{}, scene {}", documents::stored_chapter_title(root, name.chapter), name.index));
  record.extra["chapter_filename"] = name.chapter;
  record.extra["scene_index"] = name.index;
  read_summary_text(scene->content, type, record);
  record.version = documents::content_version(scene_text(*scene));
  return record;
}

}  // namespace

// Without any filled section the file holds just the escaped summary, with no empty headings below
// it.
std::string compose_summary_text(const ProfileRecord& record, const ProfileType& type) {
  std::string out = escape_text(record.full_ai_summary, summary_grammar(type));
  const bool has_sections = std::any_of(record.sections.begin(), record.sections.end(),
                                        [](const auto& entry) { return !entry.second.empty(); });
  if (!has_sections) return out;
  if (!out.empty()) out += "\n\n";
  // read_summary_text finds the split at the first template heading. That works because
  // write_sections puts the template's sections before any others.
  return out + write_sections(record, type, sections_grammar(type));
}

void read_summary_text(std::string_view text, const ProfileType& type, ProfileRecord& into) {
  const size_t split = first_marker(text, summary_grammar(type));
  // When no template heading is found, split is npos and the whole text is the summary.
  std::string_view summary = text.substr(0, split);
  if (split != std::string_view::npos) {
    // Removes the separator compose_summary_text puts in, and no more, so line feeds ending the
    // summary itself come back. A single line feed is accepted as the separator too.
    if (summary.ends_with("\n\n"))
      summary.remove_suffix(2);
    else if (summary.ends_with('\n'))
      summary.remove_suffix(1);
    ParsedSections parsed = parse_sections(text.substr(split), sections_grammar(type));
    into.sections = std::move(parsed.sections);
  }
  // Uses the grammar the summary was escaped with, so a heading like "## Events" outside the
  // template passes through untouched in both directions.
  into.full_ai_summary = unescape_text(summary, summary_grammar(type));
  add_missing_sections(into);
}

std::vector<ProfileListEntry> list(const fs::path& root, const ProfileType& type) {
  std::vector<ProfileListEntry> entries;
  if (is_chapter(type)) {
    for (const auto& chapter : storage::chapters_with_summary(root))
      entries.push_back({chapter, std::string(type.key),
                         documents::stored_chapter_title(root, chapter), "", "active", ""});
    return entries;
  }
  for (const auto& chapter : storage::chapters_with_scene_summaries(root)) {
    const std::string title = documents::stored_chapter_title(root, chapter);
    for (const auto& scene : storage::list_scene_summaries(root, chapter))
      entries.push_back(
          {scene_filename(chapter, scene.index), std::string(type.key),
           core::trim_view(scene.title).empty() ? scene_label(scene.index) : scene.title,
           fmt::format("{}, scene {}", title, scene.index), "active", ""});
  }
  return entries;
}

ProfileRecord load(const fs::path& root, const ProfileType& type, std::string_view filename) {
  if (is_chapter(type)) return load_chapter(root, type, filename);
  return load_scene(root, type, scene_name(filename));
}

// Writes the record if the file still matches base_version and returns it as loaded afresh, so the
// caller gets the version of what was just written. For a chapter the record's name is not stored,
// as the title belongs to the chapter.
ProfileRecord save(const fs::path& root, std::string_view filename, ProfileRecord record,
                   const std::optional<std::string>& base_version) {
  const ProfileType& type = require_type(record.type);
  record.version.clear();
  add_missing_sections(record);
  check_record(record);
  const std::string text = compose_summary_text(record, type);
  const std::string title = core::trimmed(record.name).empty() ? "Scene" : core::trimmed(record.name);
  // The index can stay 0, because this copy serves only scene_text, which reads title and content.
  const storage::SceneSummary scene{0, title, text};
  // Held from the version check to the reload, so no other holder of this lock can write in
  // between.
  auto lock = core::lock_folder(root);
  // For scenes, reading the disk state also parses the filename, so a malformed one throws before
  // anything is written. The caller's own text goes along as "mine", in the form versions are
  // taken from.
  documents::require_base_version(
      summary_on_disk(root, type, filename), base_version,
      fmt::format("The summary {} was changed on disk since you opened it. Nothing was saved; "
                  "reload it or save your text over it.",
                  filename),
      fmt::format("The summary {} is no longer on disk. Nothing was saved.", filename),
      {{"mine", is_chapter(type) ? text : scene_text(scene)}});
  if (is_chapter(type)) {
    storage::write_chapter_summary(root, filename, text);
    return load_chapter(root, type, filename);
  }
  const SceneName name = scene_name(filename);
  storage::write_scene_summary(root, name.chapter, {name.index, title, text});
  return load_scene(root, type, name);
}

ProfileRecord create(const fs::path& root, const ProfileType& type, std::string_view name,
                     const std::optional<std::string>& chapter_filename) {
  const std::string wanted = core::trimmed(name);
  if (wanted.empty()) throw core::bad_request("A profile needs a name.");
  const auto chapters = documents::list_chapters(root);
  if (is_chapter(type)) {
    // Folds case byte by byte; the unsigned char parameter matters, as std::tolower is undefined
    // for negative values.
    auto lower = [](std::string text) {
      std::transform(text.begin(), text.end(), text.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return text;
    };
    // Accepts the chapter's title in any letter case or its exact file name; the first match in
    // list order wins.
    auto it = std::find_if(chapters.begin(), chapters.end(), [&](const auto& chapter) {
      return lower(chapter.title) == lower(wanted) || chapter.filename == wanted;
    });
    if (it == chapters.end())
      throw core::bad_request(fmt::format(
          "No chapter is titled \"{}\". A chapter summary takes the title of its chapter.",
          wanted));
    // Tests whether a summary exists, not whether it has text, so an existing one is never
    // overwritten with the empty text below.
    if (storage::read_chapter_summary(root, it->filename))
      throw core::conflict(fmt::format("The chapter \"{}\" already has a summary.", it->title));
    storage::write_chapter_summary(root, it->filename, "");
    return load_chapter(root, type, it->filename);
  }
  std::string chapter;
  if (chapter_filename) {
    chapter = *chapter_filename;
  } else {
    if (chapters.empty())
      throw core::bad_request(
          "Scene summaries belong to a chapter, and this project has no chapters yet.");
    // Without a chosen chapter the scene goes to the last one in list order.
    chapter = chapters.back().filename;
  }
  const auto scenes = storage::list_scene_summaries(root, chapter);
  // Counts on the scene with the highest index being listed last. Gaps are not refilled: after
  // scenes 1, 2 and 4 the new one is 5.
  const int index = scenes.empty() ? 1 : scenes.back().index + 1;
  storage::write_scene_summary(root, chapter, {index, wanted, ""});
  // Reading back from disk gives the new record its version, ready for a first save.
  return load_scene(root, type, {chapter, index});
}

void remove(const fs::path& root, const ProfileType& type, std::string_view filename) {
  if (is_chapter(type)) {
    // Storage reports false when there was nothing to delete, so a second removal ends in a
    // not-found error.
    if (!storage::delete_chapter_summary(root, filename))
      throw core::not_found(fmt::format("The chapter {} has no summary.", filename));
    return;
  }
  const SceneName name = scene_name(filename);
  if (!storage::delete_scene_summary(root, name.chapter, name.index))
    throw core::not_found(fmt::format("Scene {} of {} has no summary.", name.index, name.chapter));
}

}  // namespace tessaly::profiles::summary_profiles
