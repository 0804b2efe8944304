#include "progress/profile_names.hpp"

#include <algorithm>
#include <array>
#include <fstream>

#include "core/error.hpp"
#include "core/file_memo.hpp"
#include "core/paths.hpp"
#include "documents/chapters.hpp"
#include "documents/front_matter.hpp"

namespace tessaly::progress {
namespace {

constexpr size_t kHeaderBytes = 64 * 1024;

/// Base letters of U+00C0..U+00FF (null: keep the character).
constexpr std::array<const char*, 64> kLatin1 = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};

struct Range {
  char32_t first, last;
  const char* base;
};

/// Base letters of Latin Extended-A (U+0100..U+017F).
constexpr Range kExtendedA[] = {
    {0x100, 0x105, "a"}, {0x106, 0x10D, "c"}, {0x10E, 0x111, "d"}, {0x112, 0x11B, "e"},
    {0x11C, 0x123, "g"}, {0x124, 0x127, "h"}, {0x128, 0x131, "i"}, {0x132, 0x133, "ij"},
    {0x134, 0x135, "j"}, {0x136, 0x138, "k"}, {0x139, 0x142, "l"}, {0x143, 0x14B, "n"},
    {0x14C, 0x151, "o"}, {0x152, 0x153, "oe"}, {0x154, 0x159, "r"}, {0x15A, 0x161, "s"},
    {0x162, 0x167, "t"}, {0x168, 0x173, "u"}, {0x174, 0x175, "w"}, {0x176, 0x178, "y"},
    {0x179, 0x17E, "z"}, {0x17F, 0x17F, "s"}};

/// Decodes one UTF-8 character at `at`; returns its length (1 for a stray byte, read as itself).
size_t decode(std::string_view text, size_t at, char32_t& out) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length <= 1 || at + length > text.size()) {
    out = lead;
    return 1;
  }
  char32_t value = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      out = lead;
      return 1;
    }
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  out = value;
  return length;
}

/// The folded form of one character, or nullptr to keep it as written.
const char* folded(char32_t c) {
  if (c >= 0xC0 && c <= 0xFF) return kLatin1[c - 0xC0];
  for (const auto& range : kExtendedA)
    if (c >= range.first && c <= range.last) return range.base;
  if (c >= 0x300 && c <= 0x36F) return "";  // combining accents
  if (c == 0x2018 || c == 0x2019) return "'";
  if (c == 0x201C || c == 0x201D) return "\"";
  if (c == 0xA0) return " ";
  return nullptr;
}

/// The folder of a kind: "character/" or "characters/", each only when neither it nor profiles/
/// is a link (a linked folder could show names from outside the project).
std::vector<fs::path> kind_folders(const fs::path& owner, std::string_view kind) {
  std::vector<fs::path> folders;
  for (const std::string& name : {std::string(kind), std::string(kind) + "s"}) {
    try {
      folders.push_back(core::project_folder(owner, fs::path("profiles") / name));
    } catch (const core::ApiError&) {
      // a link or a file in the folder's place: it holds none of the project's profiles
    }
  }
  return folders;
}

}  // namespace

std::vector<ProfileName> profiles_of_kind(const fs::path& owner, std::string_view kind) {
  std::vector<ProfileName> found;
  for (const fs::path& folder : kind_folders(owner, kind)) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string filename = it->path().filename().string();
      if (it->is_symlink(ec) || !it->is_regular_file(ec) || filename.starts_with('.') ||
          !filename.ends_with(".md"))
        continue;
      // The panel asks on every visit; each file is read again only once it changed.
      static core::FileMemo<ProfileName> named;
      found.push_back(named.get(it->path(), [&](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::string text(kHeaderBytes, '\0');
        in.read(text.data(), kHeaderBytes);
        text.resize(static_cast<size_t>(in.gcount()));
        documents::FrontMatter front = documents::read_front_matter(text);
        std::string name = front.name.empty() ? documents::chapter_title(front.body, filename) : front.name;
        return ProfileName{std::move(name), filename.substr(0, filename.size() - 3)};
      }));
    }
  }
  std::sort(found.begin(), found.end(),
            [](const ProfileName& a, const ProfileName& b) { return a.stem < b.stem; });
  return found;
}

std::string fold_name(std::string_view name) {
  std::string out;
  bool pending_blank = false;
  for (size_t at = 0; at < name.size();) {
    char32_t c;
    size_t length = decode(name, at, c);
    const char* replacement = folded(c);
    std::string piece = replacement ? replacement : std::string(name.substr(at, length));
    at += length;
    for (char byte : piece) {
      if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r') {
        pending_blank = !out.empty();
        continue;
      }
      if (pending_blank) out += ' ';
      pending_blank = false;
      out += (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : byte;
    }
  }
  return out;
}

bool names_profile(std::string_view expected, const ProfileName& profile) {
  std::string wanted = fold_name(expected);
  if (wanted.empty()) return false;
  return wanted == fold_name(profile.name) || core::slugify(expected, "") == profile.stem;
}

}  // namespace tessaly::progress
