// The window "main": the web view showing the packed interface, and what it may and may not do.
#pragma once

#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bridge.hpp"
#include "close_guard.hpp"

namespace tessaly::host {

struct WindowConfig {
  std::string session_token;
  std::string data_dir;  // local storage and other web data of the page
  std::string cache_dir;
  /// Lets a WebDriver session (WebKitWebDriver) drive this window's web view.
  bool automation = false;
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
  /// Destroys the window, even while a modal question is open (GTK ignores a close request then).
  void close();
  /// SIGTERM, SIGINT and SIGHUP: the page keeps its unsaved text in the journal, then the window
  /// goes.
  void terminate() { close_guard_->terminate(); }

 private:
  GtkWindow* window_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  BridgeState bridge_;
  std::unique_ptr<CloseGuard> close_guard_;
};

}  // namespace tessaly::host
