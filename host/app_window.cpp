#include "app_window.hpp"

#include <algorithm>
#include <array>

#include "app_paths.hpp"
#include "app_scheme.hpp"
#include "compat.hpp"
#include "page_probe.hpp"
#include "script_dialogs.hpp"
#include "url_opener.hpp"

namespace tessaly::host {
namespace {

constexpr int initial_width = 1536;
constexpr int initial_height = 864;
constexpr int min_width = 1024;
constexpr int min_height = 700;

/// Only the app's own pages load in the view. A link click or window.open to anywhere else goes
/// to the URL opener, which opens http, https and mailto in the system browser and nothing else.
gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && stays_in_app(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  const bool link =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (uri && (link || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) &&
      !stays_in_app(uri)) {
    std::string ignored;  // a refused or failed link simply does not open
    open_external_url(GTK_WINDOW(data), uri, ignored);
  }
  return TRUE;
}

/// Drops the browser items of the context menu: Back, Reload and friends would throw away the
/// author's unsaved text, and the new-window and download items lead nowhere in this app.
gboolean on_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* menu, GdkEvent* /*event*/,
                         WebKitHitTestResult* /*hit*/, gpointer /*data*/) {
  static constexpr std::array dropped{
      WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
      WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
      WEBKIT_CONTEXT_MENU_ACTION_STOP,
      WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
  };
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* it = items; it; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    const auto action = webkit_context_menu_item_get_stock_action(item);
    if (std::find(dropped.begin(), dropped.end(), action) != dropped.end())
      webkit_context_menu_remove(menu, item);
  }
  g_list_free(items);
  return FALSE;  // show what is left (spelling suggestions, copy and paste)
}

/// The editor asks the web view to underline misspelt words. Loading the dictionary takes a
/// while, so it waits until the first page has loaded and the window is idle.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer context) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), context);
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        auto* web_context = static_cast<WebKitWebContext*>(data);
        webkit_web_context_set_spell_checking_enabled(web_context, TRUE);
        // The page may already have set the project's language through the bridge.
        const gchar* const* chosen = webkit_web_context_get_spell_checking_languages(web_context);
        if (!chosen || !*chosen) {
          const char* languages[] = {"en_US", nullptr};
          webkit_web_context_set_spell_checking_languages(web_context, languages);
        }
        return G_SOURCE_REMOVE;
      },
      g_object_ref(context), g_object_unref);
}

/// A WebDriver session asks for the web view it drives: this window's own.
WebKitWebView* on_automation_view(WebKitAutomationSession* /*session*/, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                           gpointer view) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), view);
}

void set_window_icons(GtkWindow* window) {
  GList* icons = nullptr;
  for (const char* size : {"32", "128", "256"}) {
    const std::string path = std::string("/app/tessaly/icons/tessaly-") + size + ".png";
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(path.c_str(), nullptr))
      icons = g_list_append(icons, icon);
  }
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

WebKitSettings* page_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  // window.open must reach the policy handler above, which hands the address to the URL opener.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

}  // namespace

AppWindow::AppWindow(const WindowConfig& config) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, "Tessaly");
  gtk_widget_set_name(GTK_WIDGET(window_), "main");
  gtk_window_set_role(window_, "main");
  gtk_window_set_default_size(window_, initial_width, initial_height);
  GdkGeometry limits{};
  limits.min_width = min_width;
  limits.min_height = min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  set_window_icons(window_);

  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", config.data_dir.c_str(),
                                      "base-cache-directory", config.cache_dir.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  register_app_scheme(context_);
  // A document app: small caches, and pages drawn without the GPU (a plain text page scrolls and
  // types smoothly that way, and the page process needs far less memory).
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  content_ = webkit_user_content_manager_new();
  WebKitSettings* settings = page_settings();
  view_ = compat::new_web_view(context_, content_, settings, config.automation);
  g_object_unref(settings);
  if (config.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), view_);
  }

  close_guard_ = std::make_unique<CloseGuard>(window_, view_, [this] { close(); });
  bridge_ = {window_, view_, config.session_token, close_guard_.get()};
  install_bridge(content_, &bridge_);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), window_);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), context_);
  // Under automation WebKit keeps the page's dialogs for the session to answer (its alert commands).
  if (!config.automation) use_gtk_script_dialogs(view_, window_);
  attach_page_probe_from_environment(view_);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_widget_destroyed), &window_);
}

AppWindow::~AppWindow() {
  // Normally GTK has destroyed the window (and with it the view) when it closed.
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(content_);
  g_object_unref(context_);
}

void AppWindow::show() {
  webkit_web_view_load_uri(view_, app_start_uri);
  gtk_widget_show_all(GTK_WIDGET(window_));
}

void AppWindow::close() {
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

}  // namespace tessaly::host
