// Opens web and mail addresses in the author's default programs.
#pragma once

#include <string>

#include <gtk/gtk.h>

namespace tessaly::host {

/// Opens `url` when it is an http, https or mailto address. On failure (refused or no program to
/// open it) returns false and sets `error`.
bool open_external_url(GtkWindow* parent, const std::string& url, std::string& error);

}  // namespace tessaly::host
