#pragma once
// The author's own word lists: the book's `dictionary.txt` (at the project's root, travels with
// it) and the personal one in the config folder. One word a line; blank lines and lines starting
// with "#" are kept but hold no word, so a hand-edited file survives every add and remove.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::spelling {

namespace fs = std::filesystem;

/// <project>/dictionary.txt, checked as every project file is (never a link).
fs::path project_dictionary(const fs::path& project_root);
/// <config>/dictionary.txt.
fs::path personal_dictionary();

/// The words a list file holds, in file order without repeats; none when it is missing.
std::vector<std::string> read_word_list(const fs::path& file);
/// The words of a list text (the reader of read_word_list).
std::vector<std::string> words_of(std::string_view text);

/// A word as a list may hold it: trimmed, one line, no blanks inside, UTF-8, at most 100 bytes.
/// 400 with the reason otherwise.
std::string checked_word(std::string_view word);

/// Adds the word to the list (nothing when it is already there); the file is replaced atomically.
void add_word(const fs::path& file, std::string_view word);
/// Removes every line holding exactly the word; nothing when it is not there.
void remove_word(const fs::path& file, std::string_view word);

}  // namespace tessaly::spelling
