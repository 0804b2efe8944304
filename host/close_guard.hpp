// Closing the window while the page holds unsaved work: the close button and Ctrl+Q hand the
// question to the page (Save, Don't Save, Cancel), which closes the window once answered; an
// ending signal gives the page a moment to keep its unsaved text in the journal.
#pragma once

#include <functional>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tessaly::host {

class CloseGuard {
 public:
  /// `destroy` destroys the window (safe to call when it is gone already).
  CloseGuard(GtkWindow* window, WebKitWebView* view, std::function<void()> destroy);
  ~CloseGuard();
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;

  /// The page says whether it holds unsaved work.
  void set(bool on) { on_ = on; }
  /// The close button or Ctrl+Q: closes at once, or asks the page.
  void request_close();
  /// SIGTERM, SIGINT, SIGHUP, logout: the page writes its journal, then the window goes (at the
  /// latest after a short wait).
  void terminate();
  /// The page answered: the window goes.
  void close() { destroy_(); }

 private:
  void raise(const char* event_name);

  WebKitWebView* view_;
  std::function<void()> destroy_;
  bool on_ = false;
  guint deadline_ = 0;
};

}  // namespace tessaly::host
