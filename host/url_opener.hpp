// Opens web and mail addresses in the author's default programs, and files' folders in the file
// manager.
#pragma once

#include <string>

#include <gtk/gtk.h>

namespace tessaly::host {

/// Opens `url` when it is an http, https or mailto address. On failure (refused or no program to
/// open it) returns false and sets `error`.
bool open_external_url(GtkWindow* parent, const std::string& url, std::string& error);

/// Shows `path` in the file manager: selected in its folder where the file manager can (the
/// freedesktop FileManager1 service), else its folder opened. False with `error` when neither can.
bool show_in_folder(GtkWindow* parent, const std::string& path, std::string& error);

}  // namespace tessaly::host
