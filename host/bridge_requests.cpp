/*
 * Turns one JSON message from the page into a typed request or a refusal text, without carrying
 * anything out. parse_bridge_request checks the outer object and picks a parser by exact call
 * name; that parser refuses unknown keys first, then checks presence, type and limits while
 * filling its request struct. The first failed check ends the parse, so a half-filled request
 * never leaves this code. No state is kept between calls.
 */
#include "bridge_requests.hpp"

#include <algorithm>
#include <cctype>
#include <tuple>

#include <glib.h>

namespace tessaly::host {
namespace {

using nlohmann::json;

// Limits are inclusive. max_filters, max_extensions and max_words count list items; the others
// count bytes, so a title of two-byte letters ends at 250 letters.
constexpr size_t max_title = 500;
constexpr size_t max_url = 8192;
constexpr size_t max_filters = 32;
constexpr size_t max_extensions = 64;
constexpr size_t max_extension = 16;
constexpr size_t max_path = 4096;
constexpr size_t max_name = 255;
constexpr size_t max_words = 200'000;
constexpr size_t max_word = 100;

// A refusal has no request and a message; the success returns do the reverse, with a request and
// an empty message. Callers can therefore decide on `request` alone.
ParsedRequest refuse(std::string message) { return {std::nullopt, std::move(message)}; }

/// The argument names not in `known`, listed for the refusal text.
std::string unknown_keys(const json& args, std::initializer_list<std::string_view> known) {
  std::string out;
  for (const auto& [key, value] : args.items()) {
    // Names match exactly, case included. With "a" and "b" unknown the result is "a, b"; an empty
    // result means every key is known.
    if (std::find(known.begin(), known.end(), key) != known.end()) continue;
    out += out.empty() ? key : ", " + key;
  }
  return out;
}

// Accepts 1 to 16 bytes, so "md" passes while "tar.gz" and ".md" fail on the dot. The character
// set also keeps glob signs such as * and [ out of the patterns the file dialog builds. The lambda
// takes unsigned char because isalnum is undefined for negative values.
bool valid_extension(const std::string& ext) {
  if (ext.empty() || ext.size() > max_extension) return false;
  return std::all_of(ext.begin(), ext.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == '+';
  });
}

// Returns the error text, or nullopt on success. On an error `out` may already hold earlier
// filters, so callers must drop the request, as both do by refusing. `call` only prefixes the
// message.
std::optional<std::string> read_filters(const json& value, std::vector<DialogFilter>& out,
                                        const std::string& call = "openDialog") {
  // An explicit null counts as no filters, the same as leaving the key out.
  if (value.is_null()) return std::nullopt;
  if (!value.is_array() || value.size() > max_filters) return call + ": filters must be a list";
  for (const auto& item : value) {
    // The order of these tests matters: operator[] on a const json object is undefined for a
    // missing key, so contains has to come before each lookup.
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
        !item.contains("extensions") || !item["extensions"].is_array() ||
        item["extensions"].empty() || item["extensions"].size() > max_extensions ||
        !unknown_keys(item, {"name", "extensions"}).empty())
      return call + ": each filter needs a name and a list of extensions";
    DialogFilter filter{item["name"].get<std::string>(), {}};
    if (filter.name.size() > max_title) return call + ": a filter name is too long";
    for (const auto& ext : item["extensions"]) {
      if (!ext.is_string() || !valid_extension(ext.get<std::string>()))
        return call + ": an extension must be letters or digits without a dot";
      filter.extensions.push_back(ext.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return std::nullopt;
}

ParsedRequest parse_open_dialog(const json& args) {
  if (auto extra = unknown_keys(args, {"directory", "multiple", "title", "filters"});
      !extra.empty())
    return refuse("openDialog: unknown argument " + extra);
  OpenDialogRequest request;
  // Both flags are required even though the struct gives them defaults. Each pair ties an argument
  // name to the field it fills, so one loop body checks and stores both.
  for (auto [key, target] :
       {std::pair{"directory", &request.directory}, {"multiple", &request.multiple}}) {
    if (!args.contains(key) || !args[key].is_boolean())
      return refuse(std::string("openDialog: ") + key + " must be true or false");
    *target = args[key].get<bool>();
  }
  if (!args.contains("title") || !args["title"].is_string())
    return refuse("openDialog: title must be a text");
  request.title = args["title"].get<std::string>();
  if (request.title.size() > max_title) return refuse("openDialog: title is too long");
  if (args.contains("filters")) {
    if (auto error = read_filters(args["filters"], request.filters)) return refuse(*error);
  }
  return {request, {}};
}

/// A text argument; absent reads as empty when `optional`.
std::optional<std::string> read_text(const json& args, const char* key, bool optional, size_t limit,
                                     std::string& value) {
  // Leaves `value` as it was, which is empty for the fresh request structs passed here. Only
  // absence is excused: an optional argument given as null still fails the string test below.
  if (!args.contains(key) && optional) return std::nullopt;
  if (!args.contains(key) || !args[key].is_string()) return std::string(key) + " must be a text";
  value = args[key].get<std::string>();
  if (value.size() > limit) return std::string(key) + " is too long";
  // JSON text can carry a NUL, while GTK takes C strings that end at the first one. Without this
  // test a path or name could be checked in full but used cut short.
  if (value.find('\0') != std::string::npos) return std::string(key) + " may not contain NUL";
  return std::nullopt;
}

ParsedRequest parse_save_dialog(const json& args) {
  if (auto extra = unknown_keys(args, {"title", "name", "folder", "filters"}); !extra.empty())
    return refuse("saveDialog: unknown argument " + extra);
  SaveDialogRequest request;
  // Each row holds the argument name, its target field, whether it may be absent, and its byte
  // limit. Only folder is optional.
  for (auto [key, target, optional, limit] :
       {std::tuple{"title", &request.title, false, max_title}, {"name", &request.name, false, max_name},
        {"folder", &request.folder, true, max_path}}) {
    if (auto error = read_text(args, key, optional, limit, *target)) return refuse("saveDialog: " + *error);
  }
  // The name is only a suggestion inside the chosen folder, so "notes.md" passes and
  // "docs/notes.md" is refused. An empty name passes.
  if (request.name.find('/') != std::string::npos) return refuse("saveDialog: name must be a file name");
  // An empty folder means none was given. The emptiness test must come first, since front() on an
  // empty string is undefined.
  if (!request.folder.empty() && request.folder.front() != '/')
    return refuse("saveDialog: folder must be a full path");
  if (args.contains("filters")) {
    if (auto error = read_filters(args["filters"], request.filters, "saveDialog")) return refuse(*error);
  }
  return {request, {}};
}

ParsedRequest parse_show_in_folder(const json& args) {
  if (auto extra = unknown_keys(args, {"path"}); !extra.empty())
    return refuse("showInFolder: unknown argument " + extra);
  ShowInFolderRequest request;
  if (auto error = read_text(args, "path", false, max_path, request.path)) return refuse("showInFolder: " + *error);
  if (request.path.empty() || request.path.front() != '/') return refuse("showInFolder: path must be a full path");
  return {request, {}};
}

ParsedRequest parse_open_url(const json& args) {
  if (auto extra = unknown_keys(args, {"url"}); !extra.empty())
    return refuse("openUrl: unknown argument " + extra);
  if (!args.contains("url") || !args["url"].is_string())
    return refuse("openUrl: url must be a text");
  auto url = args["url"].get<std::string>();
  // The address is passed on exactly as received; is_openable_url judges it but does not normalise
  // it.
  if (!is_openable_url(url)) return refuse("openUrl: only http, https and mailto addresses open");
  return {OpenUrlRequest{std::move(url)}, {}};
}

ParsedRequest parse_set_close_guard(const json& args) {
  if (auto extra = unknown_keys(args, {"on"}); !extra.empty())
    return refuse("setCloseGuard: unknown argument " + extra);
  if (!args.contains("on") || !args["on"].is_boolean())
    return refuse("setCloseGuard: on must be true or false");
  return {SetCloseGuardRequest{args["on"].get<bool>()}, {}};
}

/// One line of a word list: no blanks or control characters, valid UTF-8, not too long.
bool valid_word(const std::string& word) {
  if (word.empty() || word.size() > max_word) return false;
  // The explicit length makes an embedded NUL count as invalid instead of ending the check early.
  if (!g_utf8_validate(word.data(), static_cast<gssize>(word.size()), nullptr)) return false;
  // Works on bytes: 0x20 and below covers space, tab and line breaks. Bytes of multi-byte UTF-8
  // letters are 0x80 or above, so accented words pass.
  return std::none_of(word.begin(), word.end(),
                      [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

ParsedRequest parse_set_spelling(const json& args) {
  if (auto extra = unknown_keys(args, {"language", "words"}); !extra.empty())
    return refuse("setSpelling: unknown argument " + extra);
  if (!args.contains("language") || !args["language"].is_string() ||
      !is_language_tag(args["language"].get<std::string>()))
    return refuse("setSpelling: language must be a tag such as en_US");
  if (!args.contains("words") || !args["words"].is_array() || args["words"].size() > max_words)
    return refuse("setSpelling: words must be a list");
  SetSpellingRequest request{args["language"].get<std::string>(), {}};
  // One bad word refuses the whole list, so a request never carries part of it. An empty list is
  // accepted; order and duplicates are kept.
  for (const auto& word : args["words"]) {
    if (!word.is_string() || !valid_word(word.get<std::string>()))
      return refuse("setSpelling: each word is one line of text without blanks");
    request.words.push_back(word.get<std::string>());
  }
  return {std::move(request), {}};
}

// The caller supplies the finished request, since there is nothing to read. Omitted, null and {}
// arguments all arrive here as an empty object.
ParsedRequest parse_no_arguments(const json& args, std::string_view name, BridgeRequest request) {
  if (!args.empty()) return refuse(std::string(name) + " takes no arguments");
  return {std::move(request), {}};
}

}  // namespace

ParsedRequest parse_bridge_request(const json& message) {
  if (!message.is_object() || !message.contains("call") || !message["call"].is_string())
    return refuse("A host call is an object {call, args}");
  const auto name = message["call"].get<std::string>();
  if (!unknown_keys(message, {"call", "args"}).empty())
    return refuse("A host call has only call and args");
  const json empty = json::object();
  // Both branches are const json lvalues, so `args` refers to the message or to `empty` without
  // copying. `empty` must be a named local to outlive the parser call.
  const json& args =
      message.contains("args") && !message["args"].is_null() ? message["args"] : empty;
  // Only the first 64 bytes of the name are echoed, which bounds the refusal however long a name
  // the page sends.
  if (!args.is_object()) return refuse(name.substr(0, 64) + ": args must be an object");

  // A new call needs a line here, a parser and an alternative in BridgeRequest; without the line
  // it ends in the refusal below.
  if (name == "openDialog") return parse_open_dialog(args);
  if (name == "saveDialog") return parse_save_dialog(args);
  if (name == "showInFolder") return parse_show_in_folder(args);
  if (name == "openUrl") return parse_open_url(args);
  if (name == "appVersion") return parse_no_arguments(args, name, AppVersionRequest{});
  if (name == "sessionToken") return parse_no_arguments(args, name, SessionTokenRequest{});
  if (name == "setCloseGuard") return parse_set_close_guard(args);
  if (name == "closeWindow") return parse_no_arguments(args, name, CloseWindowRequest{});
  if (name == "setSpelling") return parse_set_spelling(args);
  return refuse("Unknown host call: " + name.substr(0, 64));
}

bool is_language_tag(std::string_view tag) {
  auto all = [](std::string_view text, auto test) { return std::all_of(text.begin(), text.end(), test); };
  // Without an underscore find gives npos and substr takes the whole tag, so "en-US" becomes a
  // five-character language and fails.
  std::string_view language = tag.substr(0, tag.find('_'));
  if (language.size() < 2 || language.size() > 3 || !all(language, [](char c) { return c >= 'a' && c <= 'z'; }))
    return false;
  // Equal sizes mean there was no underscore. Past this point one exists, so the substr below
  // starts inside the tag or at its end: "es_419" gives "419", while "en_" gives an empty region
  // that fails both tests.
  if (language.size() == tag.size()) return true;
  std::string_view region = tag.substr(language.size() + 1);
  return (region.size() == 2 && all(region, [](char c) { return c >= 'A' && c <= 'Z'; })) ||
         (region.size() == 3 && all(region, [](char c) { return c >= '0' && c <= '9'; }));
}

bool is_openable_url(std::string_view url) {
  if (url.empty() || url.size() > max_url) return false;
  // Spaces and control characters are where browsers and URI parsers disagree; no valid link needs
  // them.
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
    return false;
  // A string_view need not end in NUL, but GLib needs a C string. The test above has already ruled
  // out inner NULs, so GLib sees the full address.
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  // Text without a scheme, such as "example/page", does not parse as an absolute URI and is
  // refused here.
  if (!uri) return false;
  const std::string scheme = g_uri_get_scheme(uri);  // GLib lower-cases it
  const char* host = g_uri_get_host(uri);
  // The host may be null or empty, so both are tested; mailto addresses have no host and skip that
  // test.
  const bool ok = ((scheme == "http" || scheme == "https") && host && *host) || scheme == "mailto";
  // `host` points into `uri`, so `ok` must be worked out before this release.
  g_uri_unref(uri);
  return ok;
}

}  // namespace tessaly::host
