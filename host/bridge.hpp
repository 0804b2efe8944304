// The "tessaly" script message handler: the few things the page may ask of the host.
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tessaly::host {

class CloseGuard;

struct BridgeState {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::string session_token;
  CloseGuard* close_guard = nullptr;
};

/// Registers the handler (with replies) on `content`. `state` must outlive the content manager.
void install_bridge(WebKitUserContentManager* content, BridgeState* state);

}  // namespace tessaly::host
