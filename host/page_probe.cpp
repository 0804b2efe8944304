/*
 * Runs a script from a file once in the page and writes its result to another file, when two
 * environment variables name both paths. The script is read at attach time, started after the
 * first finished load, and its outcome, value or error, reaches the output file through
 * write_result. One Probe carries the state through all these callbacks.
 */
#include "page_probe.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

namespace tessaly::host {
namespace {

struct Probe {
  std::string script;
  std::string out_path;
  bool ran = false;
};

void write_result(const Probe& probe, const std::string& text) {
  // Written beside and renamed so a reader never sees half a result.
  const std::string partial = probe.out_path + ".partial";
  // If the write fails the rename is skipped, leaving any earlier result in place.
  if (g_file_set_contents(partial.c_str(), text.c_str(), static_cast<gssize>(text.size()), nullptr))
    std::rename(partial.c_str(), probe.out_path.c_str());
}

void on_result(GObject* view, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    // Errors become a JSON object with the key probe_error.
    write_result(*probe, nlohmann::json{{"probe_error", error->message}}.dump());
    g_error_free(error);
    return;
  }
  // A string is written bare and other values as JSON: "ok" gives ok, while {a: 1} gives {"a":1}.
  gchar* text =
      jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
  write_result(*probe, text ? text : "null");
  g_free(text);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  // The signal fires several times per load and again on later loads; `ran` keeps the script to
  // one run.
  if (event != WEBKIT_LOAD_FINISHED || probe->ran) return;
  probe->ran = true;
  // The script is a function body, so it must `return` its result.
  webkit_web_view_call_async_javascript_function(view, probe->script.c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_result, probe);
}

}  // namespace

void attach_page_probe_from_environment(WebKitWebView* view) {
  const char* script_path = std::getenv("TESSALY_HOST_PROBE");
  const char* out_path = std::getenv("TESSALY_HOST_PROBE_OUT");
  if (!script_path || !out_path) return;
  gchar* script = nullptr;
  if (!g_file_get_contents(script_path, &script, nullptr, nullptr)) return;
  auto* probe = new Probe{script, out_path};  // lives as long as the window
  g_free(script);
  // GLib calls the deleter when the handler is disconnected, at the latest when the view goes.
  g_signal_connect_data(
      view, "load-changed", G_CALLBACK(on_load_changed), probe,
      [](gpointer data, GClosure*) { delete static_cast<Probe*>(data); },
      static_cast<GConnectFlags>(0));
}

}  // namespace tessaly::host
