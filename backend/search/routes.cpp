#include "search/routes.hpp"

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::search {
namespace {

using core::ApiRequest;
using nlohmann::json;

fs::path project_of(const json& body) {
  return projects::require_project(core::require_string(body, "project_path"));
}

SearchQuery query_of(const json& body) {
  return {core::require_string(body, "query"),
          core::optional_bool(body, "case_sensitive").value_or(false),
          core::optional_bool(body, "whole_word").value_or(false)};
}

std::vector<ReplaceSelection> selections_of(const json& body) {
  std::vector<ReplaceSelection> selections;
  for (const auto& item : core::require_object_list(body, "selections")) {
    ReplaceSelection selection{core::require_string(item, "file_relpath"),
                               core::require_integer_list(item, "hit_indices")};
    for (long long index : selection.hit_indices)
      if (index < 0) throw core::bad_request("Match numbers cannot be negative.");
    selections.push_back(std::move(selection));
  }
  return selections;
}

json result_json(const SearchResult& result) {
  json matches = json::array();
  for (const auto& file : result.matches) {
    json hits = json::array();
    for (const auto& hit : file.hits)
      hits.push_back({{"line", hit.at.line},
                      {"col", hit.col},
                      {"match_length", hit.match_length},
                      {"context_before", hit.context_before},
                      {"context_match", hit.context_match},
                      {"context_after", hit.context_after}});
    matches.push_back({{"file_relpath", file.file_relpath}, {"count", file.count}, {"hits", hits}});
  }
  return {{"matches", matches}, {"total_hits", result.total_hits}, {"truncated", result.truncated}};
}

}  // namespace

void register_routes(core::HttpApi& api, SearchService& service) {
  api.post("/api/search/find", [&service](const ApiRequest& req) {
    fs::path root = project_of(req.body());
    return result_json(service.find(root, query_of(req.body())));
  });
  api.post("/api/search/replace", [&service](const ApiRequest& req) {
    const json& body = req.body();
    fs::path root = project_of(body);
    ReplaceResult result = service.replace(root, query_of(body),
                                           core::require_string(body, "replacement"),
                                           selections_of(body));
    return json{{"snapshot_dir", result.snapshot_dir.string()},
                {"files_modified", result.files_modified},
                {"replacements_made", result.replacements_made},
                {"files", result.files},
                {"failed", failures_json(result.failed)}};
  });
  api.post("/api/search/restore", [&service](const ApiRequest& req) {
    const json& body = req.body();
    fs::path root = project_of(body);
    auto restored = service.restore(root, core::require_string(body, "snapshot_dir"));
    return json{{"restored", true}, {"files", restored}};
  });
}

}  // namespace tessaly::search
