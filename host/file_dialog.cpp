/*
 * Builds a native GTK file chooser from a checked request and hands the chosen paths to a
 * callback. The two public functions set up the chooser, then show attaches a heap record holding
 * it and the callback, and returns while the dialog is still open. When the user answers, the main
 * loop runs on_response, which collects the paths, calls back and releases both record and
 * chooser.
 */
#include "file_dialog.hpp"

#include <cctype>

namespace tessaly::host {
namespace {

// Carries what on_response needs after show has returned. show allocates it and on_response
// deletes it.
struct PendingDialog {
  // Holds the reference gtk_file_chooser_native_new returned; GTK leaves it to the caller to drop.
  GtkFileChooserNative* chooser;
  std::function<void(std::vector<std::string>)> done;
};

/// "md" → "*.[mM][dD]": GTK's patterns are case-sensitive, file names on disk are not always.
std::string pattern_for(const std::string& extension) {
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    // "7z" gives "*.7[zZ]": only letters need a bracket pair, and digits, '_', '-' and '+' stand
    // for themselves in a glob.
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  std::vector<std::string> paths;
  // Any other response, such as cancel or closing the dialog, leaves `paths` empty, and the
  // callback still runs.
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));  // local files only
    for (GSList* it = names; it; it = it->next) paths.emplace_back(static_cast<char*>(it->data));
    // The caller owns both the list and its strings; emplace_back has copied each one by now.
    g_slist_free_full(names, g_free);
  }
  pending->done(std::move(paths));
  // Comes after the callback, so the chooser is still alive while that runs. The signal emission
  // holds its own reference until this handler returns.
  g_object_unref(pending->chooser);
  delete pending;
}

void add_filters(GtkFileChooserNative* chooser, const std::vector<DialogFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(gtk_filter, pattern_for(extension).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), gtk_filter);  // takes the filter
  }
}

void show(GtkFileChooserNative* chooser, std::function<void(std::vector<std::string>)> done) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // Keeps the choice to files with a local path, which is the form on_response reads.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  auto* pending = new PendingDialog{chooser, std::move(done)};
  // Connected before the dialog is shown, so no answer can come without a handler.
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

void show_open_dialog(GtkWindow* parent, const OpenDialogRequest& request,
                      std::function<void(std::vector<std::string>)> done) {
  // The mode is fixed when the chooser is made: one dialog picks either folders or files, not
  // both.
  const auto action =
      request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(request.title.c_str(), parent, action, "_Open", "_Cancel");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), request.multiple);
  add_filters(chooser, request.filters);
  show(chooser, std::move(done));
}

void show_save_dialog(GtkWindow* parent, const SaveDialogRequest& request,
                      std::function<void(std::vector<std::string>)> done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  // With no folder GTK picks the starting place itself.
  if (!request.folder.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), request.folder.c_str());
  // Fills in the name field as a suggestion; the file need not exist.
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), request.name.c_str());
  add_filters(chooser, request.filters);
  show(chooser, std::move(done));
}

}  // namespace tessaly::host
