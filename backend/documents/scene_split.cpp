/*
 * Cuts a chapter's Markdown into numbered, titled scenes. split_stored_chapter() loads the text
 * and passes it to split_scenes(), which first gathers views of the pieces between break lines,
 * then trims them, drops the blank ones, and numbers and titles the rest. The views point into the
 * caller's chapter, while the returned scenes own their strings, so the result may outlive the
 * text.
 */
#include "documents/scene_split.hpp"

#include "documents/chapters.hpp"
#include "documents/storage.hpp"
#include "documents/text_lines.hpp"

namespace tessaly::documents {
namespace {

constexpr size_t kTitleWords = 6;

/// "## The Ambush" → "The Ambush"; "" for a line that is no ATX heading.
std::string heading_text(std::string_view line) {
  std::string_view rest = detail::trim(line);
  size_t hashes = 0;
  while (hashes < rest.size() && rest[hashes] == '#') ++hashes;
  // "#tag" and a run of seven #s are refused; a line of up to six bare #s gives "" as well.
  if (hashes == 0 || hashes > 6 || (hashes < rest.size() && rest[hashes] != ' ')) return {};
  return std::string(detail::trim(rest.substr(hashes)));
}

/// The opening words of a scene with Markdown emphasis marks dropped, "…" when cut short.
std::string opening_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // Set only when a seventh word exists: "She *ran* down the long dark hall" gives "She ran down
  // the long dark…".
  bool more = false;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    if (!blank) {
      // Marks vanish even inside a word, so a lone "*" leaves the word empty and is not counted.
      if (c != '*' && c != '_' && c != '`' && c != '>') word += c;
      continue;
    }
    if (word.empty()) continue;
    if (words.size() == kTitleWords) {
      more = true;
      break;
    }
    words.push_back(std::move(word));
    word.clear();
  }
  if (!word.empty()) {
    if (words.size() == kTitleWords) {
      more = true;
    } else {
      words.push_back(std::move(word));
    }
  }
  std::string title;
  for (const auto& w : words) title += (title.empty() ? "" : " ") + w;
  if (more) title += "…";
  return title;
}

std::string scene_title(std::string_view text) {
  std::string title;
  detail::for_each_line(text, true, [&](std::string_view line, size_t) {
    title = heading_text(line);
    return title.empty() && detail::trim(line).empty();  // only a leading heading names the scene
  });
  return title.empty() ? opening_words(text) : title;
}

}  // namespace

bool is_scene_break(std::string_view line) {
  std::string_view rest = detail::trim(line);
  if (rest.size() < 3) return false;
  char mark = rest.front();
  if (mark != '-' && mark != '*') return false;
  for (char c : rest)
    if (c != mark) return false;
  return true;
}

SceneSplit split_scenes(std::string_view chapter) {
  SceneSplit split;
  std::vector<std::string_view> pieces;
  size_t piece_start = 0;
  bool title_skipped = false;
  // Lines inside fences are not visited, so a "---" there never splits.
  detail::for_each_line(chapter, true, [&](std::string_view line, size_t offset) {
    // `line` comes without its ending, so its end is found from the offset and then moved past
    // "\r" and "\n".
    size_t line_end = std::min(chapter.size(), offset + line.size());
    if (line_end < chapter.size() && chapter[line_end] == '\r') ++line_end;
    if (line_end < chapter.size()) ++line_end;  // the "\n"
    // Only the first non-blank line visited can be the title; a later "# " line stays in its
    // scene.
    if (!title_skipped && !detail::trim(line).empty()) {
      title_skipped = true;
      if (line.starts_with("# ")) {  // the chapter's title belongs to no scene
        piece_start = line_end;
        return true;
      }
    }
    if (is_scene_break(line)) {
      ++split.hr_count;
      // In "A\n---\nB" the break starts at 2 and line_end is 6, so the pieces are "A\n" and "B".
      pieces.push_back(chapter.substr(piece_start, offset - piece_start));
      piece_start = line_end;
    }
    return true;
  });
  pieces.push_back(chapter.substr(std::min(piece_start, chapter.size())));

  for (std::string_view piece : pieces) {
    std::string_view text = detail::trim(piece);
    if (text.empty()) continue;
    int index = static_cast<int>(split.scenes.size()) + 1;
    split.scenes.push_back({index, scene_title(text), std::string(text)});
  }
  return split;
}

SceneSplit split_stored_chapter(const std::filesystem::path& root, std::string_view chapter_path) {
  return split_scenes(read_chapter(root, chapter_filename_from_path(root, chapter_path)));
}

}  // namespace tessaly::documents
