// The window "main": the web view showing the packed interface, and what it may and may not do.
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bridge.hpp"

namespace tessaly::host {

struct WindowConfig {
  std::string session_token;
  std::string data_dir;  // local storage and other web data of the page
  std::string cache_dir;
};

class AppWindow {
 public:
  explicit AppWindow(const WindowConfig& config);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  GtkWindow* window() const { return window_; }
  /// Shows the window and starts loading the interface.
  void show();
  /// Destroys the window, as closing it does, even while a modal question is open (GTK ignores a
  /// close request then). Used for SIGTERM, SIGINT and SIGHUP.
  void close();

 private:
  GtkWindow* window_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  BridgeState bridge_;
};

}  // namespace tessaly::host
