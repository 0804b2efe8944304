#include "spelling.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <glib.h>
#include <glib/gstdio.h>

namespace tessaly::host {
namespace {

std::filesystem::path own_folder() {
  return std::filesystem::path(g_get_user_config_dir()) / "tessaly" / "enchant";
}

/// The file's modification time in whole seconds; 0 when it does not exist.
time_t modified_at(const std::filesystem::path& file) {
  GStatBuf info;
  return g_stat(file.c_str(), &info) == 0 ? info.st_mtime : 0;
}

}  // namespace

void use_own_spelling_folder() {
  // Enchant keeps no list in a folder that does not exist.
  g_mkdir_with_parents(own_folder().c_str(), 0700);
  g_setenv("ENCHANT_CONFIG_DIR", own_folder().c_str(), TRUE);
}

std::filesystem::path word_list_path(const std::filesystem::path& folder, std::string_view language) {
  return folder / (std::string(language) + ".dic");
}

std::string word_list_text(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) text += word + '\n';
  return text;
}

bool write_word_list(const std::filesystem::path& folder, std::string_view language,
                     const std::vector<std::string>& words, std::string& error) {
  if (!is_language_tag(language)) {
    error = "not a language tag";
    return false;
  }
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    error = "cannot create " + folder.string();
    return false;
  }
  const std::string text = word_list_text(words);
  const auto file = word_list_path(folder, language);
  const time_t before = modified_at(file);
  GError* failure = nullptr;
  // Written to a temporary file and renamed over the list: Enchant never reads half a list.
  if (!g_file_set_contents(file.c_str(), text.data(),
                           static_cast<gssize>(text.size()), &failure)) {
    error = failure ? failure->message : "cannot write the word list";
    g_clear_error(&failure);
    return false;
  }
  // Enchant rereads a list when its time in seconds changes: two changes within one second must
  // still read as two.
  if (before != 0 && modified_at(file) <= before) {
    const struct timespec times[2] = {{before + 1, 0}, {before + 1, 0}};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
  }
  return true;
}

bool apply_spelling(WebKitWebContext* context, const SetSpellingRequest& request,
                    std::string& error) {
  if (!write_word_list(own_folder(), request.language, request.words, error)) return false;
  const char* languages[] = {request.language.c_str(), nullptr};
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  webkit_web_context_set_spell_checking_languages(context, languages);
  return true;
}

}  // namespace tessaly::host
