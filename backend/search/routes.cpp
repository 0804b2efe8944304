/*
 * Turns JSON requests into calls on the search service, and its results into replies, for find,
 * replace and restore. Each handler resolves the project first and then reads the other fields.
 * Find and replace build their query through the same helper, because the service looks up a
 * remembered search by project and query. A client therefore sends a find first, then repeats its
 * query in the replace and picks hits by their place in the find reply.
 */
#include "search/routes.hpp"

#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/json_text.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::search {
namespace {

using core::ApiRequest;
using nlohmann::json;

fs::path project_of(const json& body) {
  return projects::require_project(core::require_string(body, "project_path"));
}

// A missing flag counts as false, so a replace that leaves it out still pairs with a find that
// sent false.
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
    // An index that is too large passes here: the service knows how many hits were listed and
    // answers it with a conflict.
    for (long long index : selection.hit_indices)
      if (index < 0) throw core::bad_request("Match numbers cannot be negative.");
    selections.push_back(std::move(selection));
  }
  return selections;
}

/// Written straight as text: a find over a long book lists thousands of hits, each with its
/// lines, and building them as json values first took most of the reply's time. Members in
/// sorted order, as in every other reply.
core::JsonText result_text(const SearchResult& result) {
  core::JsonWriter out;
  out.begin_object().key("matches").begin_array();
  for (const auto& file : result.matches) {
    out.begin_object().key("count").number(file.count);
    out.key("file_relpath").string(file.file_relpath).key("hits").begin_array();
    // A hit's place in this array, counted from 0, is the index a replace sends back in
    // hit_indices, so the order must stay that of the result.
    for (const auto& hit : file.hits) {
      out.begin_object().key("col").number(hit.col);
      out.key("context_after").string(hit.context_after);
      out.key("context_before").string(hit.context_before);
      out.key("context_match").string(hit.context_match);
      out.key("line").number(hit.at.line);
      out.key("match_length").number(hit.match_length).end_object();
    }
    out.end_array().end_object();
  }
  out.end_array();
  out.key("total_hits").number(result.total_hits).key("truncated").boolean(result.truncated);
  return out.end_object().take();
}

}  // namespace

// The handlers hold the service by reference, so it must outlive the API.
void register_routes(core::HttpApi& api, SearchService& service) {
  api.post_text("/api/search/find", [&service](const ApiRequest& req) {
    fs::path root = project_of(req.body());
    return result_text(service.find(root, query_of(req.body())));
  });
  api.post("/api/search/replace", [&service](const ApiRequest& req) {
    const json& body = req.body();
    fs::path root = project_of(body);
    ReplaceResult result = service.replace(root, query_of(body),
                                           core::require_string(body, "replacement"),
                                           selections_of(body));
    // Also reached when some files failed; when no file changed, replace throws instead.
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
