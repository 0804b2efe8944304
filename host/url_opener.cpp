#include "url_opener.hpp"

#include "bridge_requests.hpp"

namespace tessaly::host {

bool open_external_url(GtkWindow* parent, const std::string& url, std::string& error) {
  if (!is_openable_url(url)) {
    error = "Only http, https and mailto addresses open";
    return false;
  }
  GError* failure = nullptr;
  if (!gtk_show_uri_on_window(parent, url.c_str(), GDK_CURRENT_TIME, &failure)) {
    error = failure->message;
    g_error_free(failure);
    return false;
  }
  return true;
}

}  // namespace tessaly::host
