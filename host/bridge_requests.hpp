// What the page may ask of the host through the "tessaly" bridge, checked before anything runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessaly::host {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot, e.g. "md"
};

struct OpenDialogRequest {
  bool directory = false;
  bool multiple = false;
  std::string title;
  std::vector<DialogFilter> filters;
};

struct OpenUrlRequest {
  std::string url;
};

/// The window's spell checker: the project's language and the words it must accept.
struct SetSpellingRequest {
  std::string language;
  std::vector<std::string> words;
};

struct AppVersionRequest {};
struct SessionTokenRequest {};

using BridgeRequest = std::variant<OpenDialogRequest, OpenUrlRequest, AppVersionRequest,
                                   SessionTokenRequest, SetSpellingRequest>;

/// A checked request, or the reason it was refused (sent back to the page as the error message).
struct ParsedRequest {
  std::optional<BridgeRequest> request;
  std::string refusal;
};

/// Reads `{call: "<name>", args: {...}}`. Unknown calls, unknown or mistyped arguments and
/// addresses the URL opener must not open are refused.
ParsedRequest parse_bridge_request(const nlohmann::json& message);

/// True for the addresses the system browser may be asked to open: http and https with a host,
/// and mailto. Anything else (javascript:, file:, data:, custom schemes) is refused.
bool is_openable_url(std::string_view url);

/// True for a language tag such as "en", "en_US" or "es_419".
bool is_language_tag(std::string_view tag);

}  // namespace tessaly::host
