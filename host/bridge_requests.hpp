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

/// Where to save a file: the dialog starts in `folder` (when set) with `name` filled in.
struct SaveDialogRequest {
  std::string title;
  std::string name;
  std::string folder;
  std::vector<DialogFilter> filters;
};

/// Shows a file in the file manager (its folder, with the file selected where it can).
struct ShowInFolderRequest {
  std::string path;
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

/// Whether closing the window must ask the page first (it holds unsaved work).
struct SetCloseGuardRequest {
  bool on = false;
};

/// The page answered its close question: the window goes.
struct CloseWindowRequest {};

using BridgeRequest =
    std::variant<OpenDialogRequest, SaveDialogRequest, ShowInFolderRequest, OpenUrlRequest, AppVersionRequest,
                 SessionTokenRequest, SetCloseGuardRequest, CloseWindowRequest, SetSpellingRequest>;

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
