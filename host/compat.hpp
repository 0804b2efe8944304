// The one place that knows which WebKitGTK the host is built against.
#pragma once

#include <webkit2/webkit2.h>

// Script message replies (the bridge) and async script calls arrived in 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "The Tessaly host needs WebKitGTK 4.1 version 2.40 or newer"
#endif

namespace tessaly::host::compat {

/// A new web view using `context` and `content` (the constructors taking them are deprecated in
/// newer releases; properties work in all). A view a WebDriver session drives must say so.
inline WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                                   WebKitSettings* settings, bool automation) {
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                      "user-content-manager", content, "settings", settings,
                                      "is-controlled-by-automation", automation, nullptr));
}

}  // namespace tessaly::host::compat
