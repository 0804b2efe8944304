/*
 * Answers the messages the page posts to the host. Each message is checked for its sender, turned
 * into JSON, parsed into one of several request types and dispatched by that type to the spelling,
 * dialog, link or close guard code. Most requests are answered before the handler returns; the
 * file dialogs hold on to the reply and answer from their callback. The window, view, session
 * token and close guard come from the BridgeState given at installation.
 */
#include "bridge.hpp"

#include <memory>
#include <string_view>
#include <variant>

#include "bridge_requests.hpp"
#include "close_guard.hpp"
#include "file_dialog.hpp"
#include "spelling.hpp"
#include "url_opener.hpp"
#include "version.hpp"

namespace tessaly::host {
namespace {

/// A reply that may be answered later (the open and save dialogs); keeps the page's script context alive.
class PendingReply {
 public:
  // Takes its own references, because the dialog's callback can run after the message handler has
  // returned.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  // A copy would release the same two references a second time.
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // A cancelled dialog, seen here as an empty list, gives null even when several files were
  // allowed. With multiple set, one chosen file still gives an array of one, so the page can rely
  // on the shape.
  void paths(const std::vector<std::string>& chosen, bool multiple) {
    if (chosen.empty()) return value(jsc_value_new_null(context_));
    if (!multiple) return value(jsc_value_new_string(context_, chosen.front().c_str()));
    std::vector<const char*> strv;
    for (const auto& path : chosen) strv.push_back(path.c_str());
    // The array constructor finds the end of the list by this null pointer. The other entries
    // borrow their text from chosen, which outlives the call.
    strv.push_back(nullptr);
    value(jsc_value_new_array_from_strv(context_, const_cast<char**>(strv.data())));
  }

 private:
  // Returning a value does not take over the caller's reference, so it is dropped here.
  void value(JSCValue* result) {
    webkit_script_message_reply_return_value(reply_, result);
    g_object_unref(result);
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

void reply_value(WebKitScriptMessageReply* reply, JSCValue* value) {
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// Anything that cannot be expressed or parsed as JSON becomes null, leaving the request parser to
// refuse it. Exceptions are turned off for the parse, as this runs beneath a C signal callback.
nlohmann::json message_json(JSCValue* value) {
  gchar* text = jsc_value_to_json(value, 0);
  if (!text) return nullptr;  // undefined, functions and the like
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  g_free(text);
  return parsed.is_discarded() ? nlohmann::json(nullptr) : parsed;
}

// Returns TRUE on every path, refusals included, to tell WebKit that the message is handled and
// its reply is dealt with here.
gboolean on_message(WebKitUserContentManager* /*content*/, JSCValue* value,
                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* state = static_cast<BridgeState*>(data);
  // Only the app's own page may use the host (the view never leaves it, but be sure).
  const char* page = webkit_web_view_get_uri(state->view);
  // The address is null until something has been loaded, and that counts as a refusal.
  if (!page || !std::string_view(page).starts_with("tessaly://app/")) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "The host answers only the app's own page");
    return TRUE;
  }
  const ParsedRequest parsed = parse_bridge_request(message_json(value));
  if (!parsed.request) {
    webkit_script_message_reply_return_error_message(reply, parsed.refusal.c_str());
    return TRUE;
  }
  // This context is borrowed from the value; a reply that waits must take its own reference, as
  // PendingReply does.
  JSCContext* js = jsc_value_get_context(value);
  // The lambda is compiled once per request type, and if constexpr discards the other branches, so
  // each may use fields that only its own type has. The last else takes whatever type is left, so
  // a new request type needs its own branch before it.
  std::visit(
      [&](const auto& request) {
        using T = std::decay_t<decltype(request)>;
        if constexpr (std::is_same_v<T, AppVersionRequest>) {
          reply_value(reply, jsc_value_new_string(js, app_version));
        } else if constexpr (std::is_same_v<T, SessionTokenRequest>) {
          reply_value(reply, jsc_value_new_string(js, state->session_token.c_str()));
        } else if constexpr (std::is_same_v<T, SetCloseGuardRequest>) {
          state->close_guard->set(request.on);
          reply_value(reply, jsc_value_new_null(js));
        } else if constexpr (std::is_same_v<T, CloseWindowRequest>) {
          reply_value(reply, jsc_value_new_null(js));
          // After the reply: the window and its page go.
          g_idle_add(
              [](gpointer guard) -> gboolean {
                // Runs from the main loop once this handler has returned. Only the raw pointer is
                // passed, so the close guard must still exist by then.
                static_cast<CloseGuard*>(guard)->close();
                return G_SOURCE_REMOVE;
              },
              state->close_guard);
        } else if constexpr (std::is_same_v<T, SetSpellingRequest>) {
          std::string error;
          if (apply_spelling(webkit_web_view_get_context(state->view), request, error)) {
            reply_value(reply, jsc_value_new_null(js));
          } else {
            webkit_script_message_reply_return_error_message(
                reply, ("Could not set the window's spelling: " + error).c_str());
          }
        } else if constexpr (std::is_same_v<T, OpenUrlRequest>) {
          std::string error;
          if (open_external_url(state->window, request.url, error)) {
            reply_value(reply, jsc_value_new_null(js));
          } else {
            webkit_script_message_reply_return_error_message(
                reply, ("Could not open the link: " + error).c_str());
          }
        } else if constexpr (std::is_same_v<T, ShowInFolderRequest>) {
          std::string error;
          if (show_in_folder(state->window, request.path, error)) {
            reply_value(reply, jsc_value_new_null(js));
          } else {
            webkit_script_message_reply_return_error_message(
                reply, ("Could not show the folder: " + error).c_str());
          }
        } else if constexpr (std::is_same_v<T, SaveDialogRequest>) {
          // The shared pointer makes the callback copyable although PendingReply is not, and the
          // last copy to go releases the reply and the context.
          auto pending = std::make_shared<PendingReply>(reply, js);
          show_save_dialog(state->window, request,
                           [pending](std::vector<std::string> paths) { pending->paths(paths, false); });
        } else {
          auto pending = std::make_shared<PendingReply>(reply, js);
          // The flag is captured by value because request lives inside parsed, which is gone by
          // the time the user has chosen.
          show_open_dialog(state->window, request,
                           [pending, multiple = request.multiple](std::vector<std::string> paths) {
                             pending->paths(paths, multiple);
                           });
        }
      },
      *parsed.request);
  return TRUE;
}

}  // namespace

// The name registered and the detail after "::" in the signal must be the same, or messages would
// not reach on_message. The state is kept as a plain pointer, so it has to stay at its address for
// as long as messages can arrive.
void install_bridge(WebKitUserContentManager* content, BridgeState* state) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "tessaly",
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::tessaly", G_CALLBACK(on_message),
                   state);
}

}  // namespace tessaly::host
