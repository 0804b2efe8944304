/*
 * Collects a project's summaries, notes and profiles into one Markdown text for the exports that
 * can carry it. Each kind has a function that reads its files, puts them under level-two headings,
 * and adds the level-one heading only if something was found. Since the files bring headings of
 * their own, nested_under and titled_section push those down with demoted, so that they stay below
 * the heading they are placed under. Lines inside code fences are left alone, as a # there is not
 * a heading.
 */
#include "export/extras.hpp"

#include <algorithm>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"
#include "documents/chapters.hpp"
#include "documents/front_matter.hpp"
#include "documents/storage.hpp"
#include "documents/text_lines.hpp"
#include "summaries/storage.hpp"

namespace tessaly::exports {
namespace {

/// The level of an ATX heading line ("## x" is 2), or 7 for any other line.
int heading_level(std::string_view line) {
  // The hashes must start the line and be followed by a blank or the line's end: "###" alone is 3,
  // while "#tag", " # x" and seven hashes give 7. As 7 is deeper than any real level, callers can
  // compare it without a special case.
  size_t hashes = line.find_first_not_of('#');
  if (hashes == std::string_view::npos) hashes = line.size();
  if (hashes == 0 || hashes > 6) return 7;
  if (hashes < line.size() && line[hashes] != ' ' && line[hashes] != '\t' && line[hashes] != '\r' &&
      line[hashes] != '\n')
    return 7;
  return static_cast<int>(hashes);
}

/// The Markdown and text files a folder of the project holds itself, by name (hidden files and
/// symlinks, which may point anywhere on the disk, left out).
std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing folder also gives an empty list, because the iterator then starts with an error set.
  if (fs::is_symlink(folder, ec)) return files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && !it->is_symlink(ec) && !name.starts_with('.') &&
        (name.ends_with(".md") || name.ends_with(".txt")))
      files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return core::number_order_less(a.filename().string(), b.filename().string());
  });
  return files;
}

/// `markdown` with every heading outside code fences moved `levels` down (never past six).
std::string demoted(std::string_view markdown, int levels) {
  std::string out;
  out.reserve(markdown.size() + 64);
  // Holds the fence character of the open code block, or 0 outside one. A fence of the other kind
  // inside a block is content and changes nothing, so ~~~ does not close a block opened with ```.
  char open_fence = 0;
  size_t start = 0;
  while (start < markdown.size()) {
    size_t end = markdown.find('\n', start);
    // The newline stays part of the line, so joining the lines again gives back the text
    // unchanged, including a last line without a newline.
    end = end == std::string_view::npos ? markdown.size() : end + 1;
    std::string_view line = markdown.substr(start, end - start);
    start = end;
    char fence = documents::detail::fence_char(line);
    if (fence && (!open_fence || open_fence == fence)) open_fence = open_fence ? 0 : fence;
    int level = open_fence || fence ? 7 : heading_level(line);
    // Extra hashes go in front of the line's own: "## Mood" moved by 2 becomes "#### Mood", and a
    // level-five heading moved by 3 gains one hash and stops at six. `levels` must not be
    // negative, since the count is cast to an unsigned type.
    if (level < 7) out.append(static_cast<size_t>(std::min(levels, 6 - level)), '#');
    out.append(line);
  }
  return out;
}

/// The level of the shallowest heading outside code fences (7 when there is none).
int shallowest_heading(std::string_view markdown) {
  int shallowest = 7;
  documents::detail::for_each_line(markdown, /*skip_fences=*/true, [&](std::string_view line, size_t) {
    shallowest = std::min(shallowest, heading_level(line));
    return true;
  });
  return shallowest;
}

/// `markdown` with its headings moved so that the shallowest sits just below `level`.
std::string nested_under(std::string_view markdown, int level) {
  // Under level 2, a text whose shallowest heading is 1 moves down by 2 + 1 - 1 = 2, so "# x"
  // becomes "### x". Text without headings gives 2 + 1 - 7 = -4, which max turns into 0, as it
  // does for headings that are already deep enough.
  return demoted(markdown, std::max(0, level + 1 - shallowest_heading(markdown)));
}

/// One file under a heading of `level`: its own opening heading when it has one (moved to that
/// level), else `title`.
std::string titled_section(std::string_view body, const std::string& title, int level) {
  std::string text(core::trim_view(body));
  // A file that opens with "# Mood" at level 2 moves down by one to "## Mood", its deeper headings
  // moving with it, and `title` goes unused.
  if (text.starts_with("# ")) return demoted(text, level - 1) + "\n\n";
  return std::string(static_cast<size_t>(level), '#') + " " + title + "\n\n" + nested_under(text, level) + "\n\n";
}

std::string chapter_summaries(const fs::path& root, const Book& book) {
  std::string out;
  // A chapter without a summary is passed over, heading included.
  for (const auto& chapter : book.chapters)
    if (auto summary = summaries::read_chapter_summary(root, chapter.filename))
      out += "## " + chapter.title + "\n\n" + nested_under(core::trim_view(*summary), 2) + "\n\n";
  return out.empty() ? out : "# Chapter Summaries\n\n" + out;
}

std::string scene_summaries(const fs::path& root, const Book& book) {
  std::string out;
  for (const auto& chapter : book.chapters) {
    auto scenes = summaries::list_scene_summaries(root, chapter.filename);
    if (scenes.empty()) continue;
    out += "## " + chapter.title + "\n\n";
    for (const auto& scene : scenes) {
      // Gives "### Scene 2: The Door", or "### Scene 2" for a scene without a title.
      out += "### Scene " + std::to_string(scene.index) + (scene.title.empty() ? "" : ": " + scene.title);
      out += "\n\n" + nested_under(core::trim_view(scene.content), 3) + "\n\n";
    }
  }
  return out.empty() ? out : "# Scene Summaries\n\n" + out;
}

std::string notes(const fs::path& root) {
  std::vector<fs::path> files = files_in(documents::notes_dir(root));
  // The outline first, then the style guide, then the author's other notes by name.
  auto rank = [](const fs::path& path) {
    std::string name = path.filename().string();
    return name == "outline.md" ? 0 : name == "style-guide.md" ? 1 : 2;
  };
  // The sort must be stable: other notes share rank 2 and would otherwise lose the order files_in
  // gave them.
  std::stable_sort(files.begin(), files.end(),
                   [&](const fs::path& a, const fs::path& b) { return rank(a) < rank(b); });
  std::string out;
  for (const auto& path : files) {
    // Only the body is exported, so the front matter does not show up in the book.
    documents::FrontMatter note = documents::read_front_matter(core::read_file(path).value_or(""));
    std::string filename = path.filename().string();
    out += titled_section(note.body, documents::chapter_title("", filename), 2);
  }
  return out.empty() ? out : "# Notes\n\n" + out;
}

std::string profiles(const fs::path& root) {
  std::vector<fs::path> kinds;
  std::error_code ec;
  // Each subfolder is one kind of profile; files lying directly in profiles/ are not picked up.
  for (fs::directory_iterator it(core::project_folder(root, "profiles"), ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec) && !it->path().filename().string().starts_with('.'))
      kinds.push_back(it->path());
  // Directory iteration has no fixed order, so sorting keeps repeated exports alike.
  std::sort(kinds.begin(), kinds.end());
  std::string out;
  for (const auto& kind : kinds) {
    std::string section;
    for (const auto& path : files_in(kind)) {
      documents::FrontMatter profile = documents::read_front_matter(core::read_file(path).value_or(""));
      std::string filename = path.filename().string();
      // The name in the front matter comes before one made from the file name, but titled_section
      // prefers a "# " heading that opens the body to both.
      std::string name = profile.name.empty() ? documents::chapter_title("", filename) : profile.name;
      section += titled_section(profile.body, name, 3);
    }
    // A kind whose folder yields no files gets no heading. The ".md" is added because
    // chapter_title is given file names elsewhere, and a folder has no extension.
    if (!section.empty())
      out += "## " + documents::chapter_title("", kind.filename().string() + ".md") + "\n\n" + section;
  }
  return out.empty() ? out : "# Profiles\n\n" + out;
}

}  // namespace

// The order of the sections is fixed here. The result is empty when nothing was chosen or found.
std::string extras_markdown(const fs::path& root, const Book& book, const Extras& extras) {
  std::string out;
  if (extras.chapter_summaries) out += chapter_summaries(root, book);
  if (extras.scene_summaries) out += scene_summaries(root, book);
  if (extras.notes) out += notes(root);
  if (extras.profiles) out += profiles(root);
  return out;
}

}  // namespace tessaly::exports
