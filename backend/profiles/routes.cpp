/*
 * Binds the HTTP paths for profiles and their AI tools to the functions that do the work, and
 * turns JSON into arguments and results back into JSON. The profile handlers first resolve
 * folder_path to an owner and then call the profile service. The tool handlers first build a
 * ToolRequest from the fields they share, then read their own fields, call the tool and return its
 * result together with the token usage. Handlers catch nothing, so an error thrown by a field
 * reader or a service leaves the handler as it is.
 */
#include "profiles/routes.hpp"

#include <fmt/core.h>

#include "ai/ai_service.hpp"
#include "ai/prompt.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "profiles/profile_ai.hpp"
#include "profiles/profile_chat.hpp"
#include "profiles/profile_service.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::profiles {
namespace {

using core::ApiRequest;
using nlohmann::json;

json list_json(const std::vector<ProfileListEntry>& entries) {
  json list = json::array();
  for (const auto& entry : entries) list.push_back(to_json(entry));
  return list;
}

void register_profile_routes(core::HttpApi& api) {
  api.get("/api/profiles/list", [](const ApiRequest& req) {
    return list_json(list_profiles(require_owner(req.query("folder_path")), req.query("type")));
  });
  api.get("/api/profiles/profile", [](const ApiRequest& req) {
    const ProfileOwner owner = require_owner(req.query("folder_path"));
    return to_json(load_profile(owner, req.query("type"), req.query("filename")));
  });
  api.del("/api/profiles/profile", [](const ApiRequest& req) {
    const ProfileOwner owner = require_owner(req.query("folder_path"));
    const std::string filename = req.query("filename");
    // The reply below is built only when this returns, so a failed deletion is never reported as
    // deleted.
    delete_profile(owner, req.query("type"), filename);
    return json{{"deleted", filename}};
  });
  api.post("/api/profiles/save", [](const ApiRequest& req) {
    const json& body = req.body();
    const ProfileOwner owner = require_owner(core::require_string(body, "folder_path"));
    const std::string filename = core::require_string(body, "filename");
    ProfileRecord record = record_from_json(core::require_object(body, "profile"));
    // The file name comes from the body beside the profile object, not from inside it. An absent
    // base_version goes on as nullopt, which save_profile can tell apart from a version that does
    // not match.
    return to_json(save_profile(owner, filename, std::move(record),
                                core::optional_string(body, "base_version")));
  });
  api.post("/api/profiles/create", [](const ApiRequest& req) {
    const json& body = req.body();
    const ProfileOwner owner = require_owner(core::require_string(body, "folder_path"));
    // C++ fixes no order for evaluating these arguments, so when both type and name are missing,
    // either may be the one reported. An absent role becomes an empty string, while an absent
    // chapter_filename stays nullopt.
    return to_json(create_profile(owner, core::require_string(body, "type"),
                                  core::require_string(body, "name"),
                                  core::optional_string(body, "role").value_or(""),
                                  core::optional_string(body, "chapter_filename")));
  });
  api.post("/api/profiles/import", [](const ApiRequest& req) {
    const json& body = req.body();
    const ProfileOwner owner = require_owner(core::require_string(body, "folder_path"));
    return to_json(import_profile(owner, core::require_string(body, "source_path")));
  });
}

/// The members every profile tool reads, with the caller's hang-up as cancellation; `feature`
/// names the tool in the spend ledger.
ToolRequest tool_request(const ApiRequest& req, std::string feature) {
  const json& body = req.body();
  ToolRequest out;
  out.profile_name = core::require_string(body, "profile_name");
  // An unknown key has already thrown inside require_type, so the stored pointer is never null.
  out.type = &require_type(core::require_string(body, "profile_type"));
  // A request without project_path is valid and leaves project_root empty; a path that is given
  // must pass require_project.
  if (auto project = core::optional_string(body, "project_path"))
    out.project_root = projects::require_project(*project);
  out.content_mode = core::optional_string(body, "content_mode");
  out.model = core::optional_string(body, "model");
  // Holds the request by reference, so the ToolRequest and every copy of this callback must be
  // gone before the handler returns. Work that outlives the handler would poll a dead request.
  out.cancelled = [&req] { return req.caller_gone(); };
  // Must follow the project_root assignment, because the spend record takes its project from
  // there; without a project it gets an empty path.
  out.spend = ai::spend_for(req, std::move(feature), out.project_root.value_or(fs::path()));
  return out;
}

// Fills TraitRequest by position: heading, trait, description, importance. All four are strings,
// so a swapped pair would still compile.
TraitRequest trait_request(const json& body) {
  return {core::require_string(body, "section_heading"), core::require_string(body, "trait"),
          core::require_string(body, "description"), core::require_string(body, "importance")};
}

// Reads the traits to audit, filling AuditTrait by position with the heading last, unlike
// TraitRequest, where it comes first.
std::vector<AuditTrait> audit_traits(const json& body) {
  std::vector<AuditTrait> traits;
  const auto list = core::require_object_list(body, "trait_blocks");
  for (size_t i = 0; i < list.size(); ++i) {
    // Gives the field readers the place of the entry, so a fault in the third one is reported
    // against trait_blocks[2].
    const std::string where = fmt::format("trait_blocks[{}]", i);
    traits.push_back({core::require_string(list[i], "trait", where),
                      core::require_string(list[i], "description", where),
                      core::require_string(list[i], "importance", where),
                      core::require_string(list[i], "section_heading", where)});
  }
  return traits;
}

void register_tool_routes(core::HttpApi& api, ai::AiService& ai) {
  api.post("/api/ai/generate-section-summary", [&ai](const ApiRequest& req) {
    const ToolRequest request = tool_request(req, "profile_section_summary");
    ToolReply reply =
        generate_section_summary(ai, request, core::require_string(req.body(), "section_heading"),
                                 core::require_string(req.body(), "section_content"));
    return json{{"section_summary", reply.text}, {"usage", reply.usage.to_json()}};
  });
  api.post("/api/ai/generate-full-summary", [&ai](const ApiRequest& req) {
    const ToolRequest request = tool_request(req, "profile_full_summary");
    FullSummaryReply reply =
        generate_full_summary(ai, request, core::require_string(req.body(), "profile_content"));
    return json{{"full_summary", reply.summary},
                {"relationship_sources_used", reply.relationship_sources_used},
                {"usage", reply.usage.to_json()}};
  });
  api.post("/api/ai/audit-importance", [&ai](const ApiRequest& req) {
    const ToolRequest request = tool_request(req, "profile_audit");
    AuditReply reply = audit_importance(ai, request, audit_traits(req.body()));
    json flags = json::array();
    for (const auto& flag : reply.flags)
      flags.push_back({{"trait", flag.trait},
                       {"current_importance", flag.current_importance},
                       {"suggested_importance", flag.suggested_importance},
                       {"reason", flag.reason}});
    return json{{"flags", flags}, {"usage", reply.usage.to_json()}};
  });
  api.post("/api/ai/trim-trait", [&ai](const ApiRequest& req) {
    const ToolRequest request = tool_request(req, "profile_trim_trait");
    const TraitRequest trait = trait_request(req.body());
    // An absent word_count is passed as -1, which keeps it distinct from a caller's 0.
    ToolReply reply = trim_trait(ai, request, trait,
                                 core::optional_integer(req.body(), "word_count").value_or(-1));
    return json{{"trimmed", reply.text}, {"usage", reply.usage.to_json()}};
  });
  api.post("/api/ai/profile-chat", [&ai](const ApiRequest& req) {
    const json& body = req.body();
    // Braced initialisers run left to right, so the shared tool fields are checked before the
    // chat's own. Absent section_labels become an empty list, not an error.
    ProfileChatRequest request{
        tool_request(req, "profile_chat"), core::require_string(body, "profile_content"),
        ai::parse_conversation(body), core::require_string(body, "behavior_mode"),
        core::optional_string_list(body, "section_labels").value_or(std::vector<std::string>{})};
    ProfileChatReply reply = profile_chat(ai, request);
    json traits = json::array();
    for (const auto& trait : reply.traits) traits.push_back(to_json(trait));
    return json{{"reply", reply.reply},
                {"model_used", reply.model_used},
                {"traits", traits},
                {"usage", reply.usage.to_json()}};
  });
  api.post("/api/ai/generate-usage-preview", [&ai](const ApiRequest& req) {
    const ToolRequest request = tool_request(req, "profile_usage_preview");
    // Takes the same four trait fields as trim-trait, through the same reader.
    ToolReply reply = usage_preview(ai, request, trait_request(req.body()));
    return json{{"usage_preview", reply.text}, {"usage", reply.usage.to_json()}};
  });
}

}  // namespace

// The tool handlers capture `ai` by reference, so it must live for as long as `api` can still call
// them.
void register_routes(core::HttpApi& api, ai::AiService& ai) {
  register_profile_routes(api);
  register_tool_routes(api, ai);
}

}  // namespace tessaly::profiles
