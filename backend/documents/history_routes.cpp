/*
 * Answers queries about a document's version on disk and its kept history. The document routes
 * first turn the query into a project folder, kind and file name, so a bad address is refused
 * before the document or its history is read; the usage route needs only the project. One helper
 * shapes an entry's JSON for both the list and the single-version reply, which adds the text.
 */
#include "documents/history_routes.hpp"

#include <fmt/chrono.h>

#include "core/error.hpp"

#include "documents/document_saves.hpp"
#include "documents/history.hpp"
#include "projects/project_arguments.hpp"

namespace tessaly::documents {
namespace {

using core::ApiRequest;
using nlohmann::json;

struct Address {
  fs::path root;
  DocKind kind;
  std::string filename;
};

Address address_in_query(const ApiRequest& req) {
  fs::path root = projects::project_in_query(req);
  DocKind kind = doc_kind_from(req.query("kind"));
  std::string filename = req.query("filename");
  // Called for its check alone: the path it returns is dropped.
  document_path(root, kind, filename);  // a plain Markdown file name, or 400
  return {std::move(root), kind, std::move(filename)};
}

// Passing through time_t makes the seconds print whole, and gmtime makes the trailing Z true.
std::string iso_time(core::TimePoint time) {
  return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}",
                     fmt::gmtime(std::chrono::system_clock::to_time_t(time)));
}

json entry_json(const HistoryEntry& entry) {
  return {{"id", entry.id}, {"saved_at", iso_time(entry.saved_at)}, {"words", entry.words}};
}

}  // namespace

void register_history_routes(core::HttpApi& api) {
  api.get("/api/documents/version", [](const ApiRequest& req) {
    Address at = address_in_query(req);
    auto disk = read_document(at.root, at.kind, at.filename);
    return json{{"exists", disk.has_value()},
                {"version", disk ? json(disk->version) : json(nullptr)}};
  });
  api.get("/api/documents/history", [](const ApiRequest& req) {
    Address at = address_in_query(req);
    json list = json::array();
    for (const auto& entry : list_history(at.root, at.kind, at.filename))
      list.push_back(entry_json(entry));
    return list;
  });
  api.get("/api/documents/history-version", [](const ApiRequest& req) {
    Address at = address_in_query(req);
    const std::string id = req.query("id");
    // Searching the list supplies the time and word count, and leaves the newest version unfound
    // while the file still holds it.
    for (const auto& entry : list_history(at.root, at.kind, at.filename)) {
      if (entry.id != id) continue;
      json reply = entry_json(entry);
      reply["content"] = read_history_version(at.root, at.kind, at.filename, id);
      return reply;
    }
    throw core::not_found("That version is no longer kept.");
  });
  api.get("/api/documents/history-usage", [](const ApiRequest& req) {
    HistoryUsage usage = history_usage(projects::project_in_query(req));
    return json{
        {"bytes", usage.bytes}, {"limit_bytes", usage.limit_bytes}, {"versions", usage.versions}};
  });
}

}  // namespace tessaly::documents
