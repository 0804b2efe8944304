// window.alert / confirm / prompt as modal GTK dialogs over the main window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tessaly::host {

/// Connects the web view's "script-dialog" signal; dialogs are modal to `window`.
void use_gtk_script_dialogs(WebKitWebView* view, GtkWindow* window);

}  // namespace tessaly::host
