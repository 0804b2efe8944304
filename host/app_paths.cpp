/*
 * Turns the path of an app address into a relative file name, and answers the questions that
 * follow from it. The scheme handler asks for the name first, looks it up, lets the extension test
 * choose between a 404 and the index page, then asks for the MIME type. The functions keep no
 * state between calls.
 */
#include "app_paths.hpp"

#include <array>
#include <utility>

#include <glib.h>

namespace tessaly::host {

// Decoding comes before the segment checks, so "/%2e%2e/x" becomes "/../x" and is refused, while
// "/assets/app.js" gives "assets/app.js".
std::optional<std::string> app_file_for_path(std::string_view raw_path) {
  const std::string raw(raw_path);
  // An escaped "/" or NUL is refused by the unescaper itself.
  gchar* decoded = g_uri_unescape_string(raw.c_str(), "/");
  if (!decoded) return std::nullopt;
  std::string path(decoded);
  g_free(decoded);

  if (path.empty() || path == "/") return "index.html";
  if (path.front() != '/') return std::nullopt;
  path.erase(0, 1);
  if (path.find('\\') != std::string::npos) return std::nullopt;
  size_t start = 0;
  while (true) {
    const size_t end = path.find('/', start);
    const std::string_view segment = std::string_view(path).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    // An empty segment also covers "a//b" and a trailing slash, as in "docs/".
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return path;
}

// Only the last segment counts: "v1.2/notes" is no asset, "assets/app.js" is.
bool names_asset(std::string_view file) {
  const size_t slash = file.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? file : file.substr(slash + 1);
  return last.find('.') != std::string_view::npos;
}

bool stays_in_app(std::string_view uri) {
  return uri.starts_with("tessaly://app/") || uri == "about:blank" || uri == "about:srcdoc";
}

std::string_view mime_type_for(std::string_view file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/plain; charset=utf-8"},
  }};
  for (const auto& [ext, type] : types) {
    // The comparison is case-sensitive, and a name that is nothing but the extension does not
    // match.
    if (file.size() > ext.size() && file.substr(file.size() - ext.size()) == ext) return type;
  }
  return "application/octet-stream";  // dictionaries (.dic, .aff) and anything else fetched as data
}

}  // namespace tessaly::host
