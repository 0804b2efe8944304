// How a tessaly://app/ address maps onto the packed interface files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaly::host {

/// The file an address names, relative to the packed interface folder ("index.html" for the root).
/// Empty when the path is not a plain relative file name (dot segments, empty segments, NUL,
/// backslashes, undecodable escapes).
std::optional<std::string> app_file_for_path(std::string_view raw_path);

/// True when a missing file should answer 404: the last segment names a file (it has an
/// extension). Other unknown paths are the page's own routes and get index.html.
bool names_asset(std::string_view file);

/// True for addresses the web view may show itself: the app's own pages (and blank frames).
bool stays_in_app(std::string_view uri);

/// The MIME type served for a packed file.
std::string_view mime_type_for(std::string_view file);

}  // namespace tessaly::host
