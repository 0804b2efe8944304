/*
 * Hands links to the desktop's default handler and reveals files over D-Bus, with the parent
 * folder as the fallback. The two functions share no state, and success leaves the caller's error
 * string untouched. Calls are synchronous: the file manager gets up to 2000 ms to answer before
 * the fallback runs.
 */
#include "url_opener.hpp"

#include "bridge_requests.hpp"

namespace tessaly::host {

bool open_external_url(GtkWindow* parent, const std::string& url, std::string& error) {
  if (!is_openable_url(url)) {
    error = "Only http, https and mailto addresses open";
    return false;
  }
  GError* failure = nullptr;
  if (!gtk_show_uri_on_window(parent, url.c_str(), GDK_CURRENT_TIME, &failure)) {
    error = failure->message;
    g_error_free(failure);
    return false;
  }
  return true;
}

bool show_in_folder(GtkWindow* parent, const std::string& path, std::string& error) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    error = "There is no file at " + path;
    return false;
  }
  // GLib converts only absolute paths, so an existing but relative "notes.txt" passes the check
  // above and is refused here.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    error = "Not a local path: " + path;
    return false;
  }
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  // Stays null without a bus, on a failed call or after the timeout; null leads to the fallback.
  GVariant* shown = nullptr;
  if (bus) {
    const gchar* uris[] = {uri, nullptr};
    shown = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                        "org.freedesktop.FileManager1", "ShowItems",
                                        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                        2000, nullptr, nullptr);
    g_object_unref(bus);
  }
  g_free(uri);
  if (shown) {
    g_variant_unref(shown);
    return true;
  }
  gchar* folder = g_path_get_dirname(path.c_str());
  gchar* folder_uri = g_filename_to_uri(folder, nullptr, nullptr);
  GError* failure = nullptr;
  bool opened = folder_uri && gtk_show_uri_on_window(parent, folder_uri, GDK_CURRENT_TIME, &failure);
  // Without a folder_uri the && skips GTK, so failure is still null and the fixed text is used.
  if (!opened) error = failure ? failure->message : "Could not open the folder";
  if (failure) g_error_free(failure);
  g_free(folder_uri);
  g_free(folder);
  return opened;
}

}  // namespace tessaly::host
