// tessaly: the desktop host. Opens the window "main" with the packed interface and keeps the
// backend (tessaly-backend, beside this executable) running for as long as the window is open.
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string_view>

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "app_window.hpp"
#include "core/ids.hpp"
#include "sidecar.hpp"
#include "spelling.hpp"
#include "stale_backends.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tessaly::host;

fs::path executable_dir() {
  std::error_code error;
  const fs::path self =
      fs::read_symlink("/proc/self/exe", error);  // symlinks to the host resolve here
  return error ? fs::current_path() : self.parent_path();
}

std::string web_data_dir(const char* base) {
  return (fs::path(base) / "tessaly" / "webview").string();
}

/// The window-event handler: the window is gone, so is every backend.
void on_window_destroyed(GtkWidget* /*window*/, gpointer /*data*/) {
  kill_stale_backends();
  gtk_main_quit();
}

/// SIGTERM, SIGINT and SIGHUP (logout) end the app; unsaved text is kept in the journal first.
gboolean on_stop_signal(gpointer data) {
  static_cast<AppWindow*>(data)->terminate();
  return G_SOURCE_CONTINUE;
}

/// `--automation`, as WebKitGTK's own MiniBrowser takes it: a WebDriver session may drive the
/// window.
bool take_automation_flag(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname("tessaly");
  g_set_application_name("Tessaly");
  const bool automation = take_automation_flag(argc, argv);
  if (!gtk_init_check(&argc, &argv)) {
    std::cerr
        << "tessaly: cannot open a display for the window. Without one, start tessaly-backend "
           "by itself and open the address it prints in a browser.\n";
    return 1;
  }

  use_own_spelling_folder();

  // One token per launch: the backend requires it on every /api/ call; only this page gets it.
  const std::string token = tessaly::core::random_token();
  BackendSidecar sidecar;

  // The window first: its page process starts while the backend does, and the page waits for the
  // backend's first answer by itself.
  AppWindow window({.session_token = token,
                    .data_dir = web_data_dir(g_get_user_data_dir()),
                    .cache_dir = web_data_dir(g_get_user_cache_dir()),
                    .automation = automation});
  g_signal_connect(window.window(), "destroy", G_CALLBACK(on_window_destroyed), nullptr);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(sig, on_stop_signal, &window);
  window.show();
  start_backend(sidecar, executable_dir(), token);
  gtk_main();
  return 0;
}
