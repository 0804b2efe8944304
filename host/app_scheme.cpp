#include "app_scheme.hpp"

#include <string>
#include <string_view>

#include "app_paths.hpp"

namespace tessaly::host {
namespace {

constexpr std::string_view resource_root = "/app/tessaly/dist/";

// Scripts and styles from the app only; connections to the backend only. The page's own
// <meta> policy applies as well (both must allow a load), so a new address (the word-lookup
// service) has to be added here and there.
constexpr const char* content_security_policy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' "
    "data:; "
    "font-src 'self' data:; connect-src 'self' http://localhost:8000 http://127.0.0.1:8000; "
    "object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'";

GBytes* lookup(const std::string& file) {
  return g_resources_lookup_data((std::string(resource_root) + file).c_str(),
                                 G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

void respond(WebKitURISchemeRequest* request, guint status, const char* reason,
             std::string_view mime, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  // WebKit takes the type as given, parameters and all: "text/css; charset=utf-8" would not be
  // text/css to it, and nosniff then drops the style sheet. The charset goes in the header.
  const std::string type(mime);
  webkit_uri_scheme_response_set_content_type(response, type.substr(0, type.find(';')).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void not_found(WebKitURISchemeRequest* request) {
  static constexpr std::string_view text = "Not found";
  GBytes* body = g_bytes_new_static(text.data(), text.size());
  respond(request, 404, "Not Found", "text/plain; charset=utf-8", body);
  g_bytes_unref(body);
}

bool host_is_app(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* host = g_uri_get_host(parsed);
  const bool ok = host && std::string_view(host) == "app";
  g_uri_unref(parsed);
  return ok;
}

void on_request(WebKitURISchemeRequest* request, gpointer /*data*/) {
  if (!host_is_app(webkit_uri_scheme_request_get_uri(request))) return not_found(request);
  auto file = app_file_for_path(webkit_uri_scheme_request_get_path(request));
  if (!file) return not_found(request);
  GBytes* body = lookup(*file);
  if (!body && !names_asset(*file)) {  // a route of the page itself
    file = "index.html";
    body = lookup(*file);
  }
  if (!body) return not_found(request);
  respond(request, 200, "OK", mime_type_for(*file), body);
  g_bytes_unref(body);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, app_scheme, on_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
}

}  // namespace tessaly::host
