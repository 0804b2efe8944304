// GTK's native dialogs: open files and folders, save a file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "bridge_requests.hpp"

namespace tessaly::host {

/// Shows the dialog modal to `parent` and calls `done` once with the chosen local paths
/// (empty when cancelled). Returns at once; the dialog runs on the main loop.
void show_open_dialog(GtkWindow* parent, const OpenDialogRequest& request,
                      std::function<void(std::vector<std::string>)> done);

/// The native save dialog (it asks before replacing a file); calls `done` once with the chosen
/// path, or with nothing when cancelled.
void show_save_dialog(GtkWindow* parent, const SaveDialogRequest& request,
                      std::function<void(std::vector<std::string>)> done);

}  // namespace tessaly::host
