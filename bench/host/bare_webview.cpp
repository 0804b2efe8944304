// The reference for the desktop host's launch time and memory: a bare WebKitGTK window of the same
// size showing a page with one text area, with WebKit's default settings. Once its page has drawn,
// it writes the wall-clock time of that frame (milliseconds since the epoch) to the file named by
// its argument, and stays open until it is ended. With --automation first, as the host takes it, a
// WebDriver session drives its view (the keystroke bench types into its text area).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><body style='margin:0'>"
    "<textarea style='width:100vw;height:100vh;box-sizing:border-box'></textarea></body></html>";
constexpr const char* kDrawn =
    "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
    "return performance.timeOrigin + performance.now();";

void on_drawn(GObject* view, GAsyncResult* result, gpointer out_path) {
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                          result, nullptr);
  if (!value) return;
  const std::string text = std::to_string(static_cast<long long>(jsc_value_to_double(value)));
  g_file_set_contents(static_cast<const char*>(out_path), text.c_str(), -1, nullptr);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer out_path) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(view, kDrawn, -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_drawn, out_path);
}

WebKitWebView* on_automation_view(WebKitAutomationSession* /*session*/, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                           gpointer view) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), view);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool automation = argc > 1 && std::string(argv[1]) == "--automation";
  if (automation) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_bare_webview [--automation] OUT-FILE\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1536, 864);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  WebKitWebContext* context = webkit_web_context_get_default();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "is-controlled-by-automation", automation, nullptr));
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), argv[1]);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
