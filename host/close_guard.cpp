#include "close_guard.hpp"

#include <string>

#include <gdk/gdkkeysyms.h>

namespace tessaly::host {
namespace {

/// How long an ending app waits for the page to keep its unsaved text.
constexpr guint terminate_wait_ms = 3000;

gboolean on_delete(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer data) {
  static_cast<CloseGuard*>(data)->request_close();
  return TRUE;  // the guard destroys the window itself when it may go
}

gboolean on_key(GtkWidget* /*window*/, GdkEventKey* event, gpointer data) {
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers != GDK_CONTROL_MASK || gdk_keyval_to_lower(event->keyval) != GDK_KEY_q)
    return FALSE;
  static_cast<CloseGuard*>(data)->request_close();
  return TRUE;
}

}  // namespace

CloseGuard::CloseGuard(GtkWindow* window, WebKitWebView* view, std::function<void()> destroy)
    : view_(view), destroy_(std::move(destroy)) {
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), this);
}

CloseGuard::~CloseGuard() {
  if (deadline_) g_source_remove(deadline_);
}

void CloseGuard::request_close() {
  if (on_) {
    raise("tessaly:close-request");
  } else {
    destroy_();
  }
}

void CloseGuard::terminate() {
  if (!on_) return destroy_();
  if (deadline_) return;  // a second signal changes nothing: the wait is short
  raise("tessaly:terminate");
  deadline_ = g_timeout_add(
      terminate_wait_ms,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<CloseGuard*>(data);
        self->deadline_ = 0;
        self->destroy_();
        return G_SOURCE_REMOVE;
      },
      this);
}

void CloseGuard::raise(const char* event_name) {
  const std::string script = std::string("window.dispatchEvent(new Event('") + event_name + "'))";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace tessaly::host
