// Every registered operation, fed what a careless or hostile caller sends: null and wrong types
// for each field it reads, huge and deeply nested values, invalid UTF-8, paths that climb out or
// name links, FIFOs and folders. The service must stay up, answer each with a success or a 4xx
// that says why, and write nothing outside the project, settings and data folders.
//
// The operations are taken from the service's own route table and the fields each one reads are
// learnt by watching its checked field readers, so a new operation is covered the day it lands.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/json_fields.hpp"
#include "core/project_layout.hpp"
#include "fake_provider/fake_provider.hpp"
#include "support/test_service.hpp"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHugeBytes = 1u << 20;

std::vector<core::Route> registered_routes() {
  TempHome home;
  auto services = app::make_services();
  core::HttpApi api(core::ServerOptions{});
  app::register_routes(api, *services);
  return api.routes();
}

std::string test_name(const ::testing::TestParamInfo<core::Route>& info) {
  std::string name = info.param.method;
  for (char c : info.param.pattern) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

/// The pattern's capture groups filled in, so the route is reached.
std::string concrete_path(const std::string& pattern, const std::string& part = "x") {
  std::string out;
  int depth = 0;
  for (char c : pattern) {
    if (c == '(' && depth++ == 0) out += part;
    if (depth == 0) out += c;
    if (c == ')') --depth;
  }
  return out;
}

std::string deep_array(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

/// Every file under `folder` with its content (links by their target), except under `skip`.
std::map<std::string, std::string> snapshot(const fs::path& folder,
                                            const std::vector<fs::path>& skip) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    if (std::find(skip.begin(), skip.end(), it->path()) != skip.end()) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string rel = fs::relative(it->path(), folder).string();
    if (it->is_symlink()) {
      files[rel] = "-> " + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_regular_file()) {
      files[rel] = read_text(it->path());
    } else {
      files[rel + "/"] = "";
    }
  }
  return files;
}

/// Every folder under a project that the service reads or writes below the top level.
constexpr const char* kNestedFolders[] = {
    "summaries/chapters", "summaries/scenes",   "profiles/character", "profiles/relationship",
    "profiles/location",  "profiles/lore",      ".tessaly/history",   ".tessaly/snapshots",
    ".tessaly/drafts",    "pipeline/archive",   "pipeline/snapshots", "pipeline/bible",
    "pipeline/voice",     "pipeline/design",    "pipeline/prose",     "pipeline/reviews",
    "pipeline/manifest",
};
/// Every file the service keeps in a project under a name of its own.
constexpr const char* kKeptFiles[] = {
    "notes/outline.md",           "notes/style-guide.md",      ".tessaly/progress.json",
    ".tessaly/ai-ledger.jsonl",   "pipeline/run_state.json",   "pipeline/manuscript_ledger.json",
    "dictionary.txt",
};
/// Text that lives only outside the projects; no reply may carry it.
constexpr std::string_view kOutsideText = "the author's own file";

class EveryRoute : public ::testing::TestWithParam<core::Route> {
 protected:
  void SetUp() override {
    const fs::path home = service.home().path();
    outside = home / "outside";
    write_text(outside / "secret.md", "the author's own file");
    write_text(outside / "Documents" / "taxes.md", "keep me");
    fs::create_directories(outside / "notes");

    ASSERT_EQ(
        service
            .put("/api/settings",
                 {{"default_model", "fakeco/writer"},
                  {"providers",
                   {{{"id", "fakeco"}, {"base_url", fake.base_url()}, {"models", {"writer"}}}}}})
            .status,
        200);
    root = create_project("Book");
    const std::string folder = root.string();
    ASSERT_EQ(
        service.post("/api/documents/create-chapter", {{"folder_path", folder}, {"title", "One"}})
            .status,
        200);
    write_text(root / "manuscript" / "01-one.md",
               "# One\n\nMara reaches the gate.\n\n---\n\nShe steals the map.\n");
    service.post(
        "/api/documents/chapter-summary",
        {{"folder_path", folder}, {"chapter_filename", "01-one.md"}, {"content", "brief"}});
    service.post("/api/documents/scene-summary", {{"folder_path", folder},
                                                  {"chapter_filename", "01-one.md"},
                                                  {"index", 1},
                                                  {"title", "t"},
                                                  {"content", "c"}});
    // Names that must never lead anywhere: links out, a FIFO, a folder named like a chapter, and
    // a chapter named after a folder outside that a linked scene folder would reach.
    fs::create_symlink(outside / "secret.md", root / "manuscript" / "02-link.md");
    fs::create_symlink(outside / "secret.md", root / "notes" / "link.md");
    ASSERT_EQ(::mkfifo((root / "manuscript" / "03-fifo.md").c_str(), 0600), 0);
    fs::create_directories(root / "manuscript" / "04-folder.md");
    write_text(root / "manuscript" / "Documents.md", "# Documents\n");

    // A project whose every top-level folder is a link to the author's other folders.
    linked = create_project("Linked");
    for (std::string_view sub : core::layout::kFolders) {
      fs::remove_all(linked / sub);
      fs::create_directory_symlink(outside, linked / sub);
    }
    // A project whose project.json is a link to another book's.
    write_text(outside / "other-book" / "project.json",
               R"({"id": "other", "title": "the author's own file"})");
    borrowed = create_project("Borrowed");
    fs::remove(borrowed / "project.json");
    fs::create_symlink(outside / "other-book" / "project.json", borrowed / "project.json");
    fs::create_symlink(outside / "secret.md", outside / "secret-link.md");

    // A project whose every nested folder, and every file the service keeps, is a link to the
    // author's other folders and files: nothing is read, listed or written through them.
    write_text(outside / "elsewhere" / "kael.md",
               "---\nname: the author's own file\nrole: the author's own file\n---\n## Notes\nthe author's own file\n");
    write_text(outside / "elsewhere" / "01-one.md", "# One\n\nthe author's own file\n");
    deep = create_project("Deep");
    ASSERT_EQ(service
                  .post("/api/documents/create-chapter",
                        {{"folder_path", deep.string()}, {"title", "One"}})
                  .status,
              200);
    for (const char* sub : kNestedFolders) {
      fs::remove_all(deep / sub);
      fs::create_directories((deep / sub).parent_path());
      fs::create_directory_symlink(outside / "elsewhere", deep / sub);
    }
    for (const char* file : kKeptFiles) {
      fs::remove(deep / file);
      fs::create_directories((deep / file).parent_path());
      fs::create_symlink(outside / "secret.md", deep / file);
    }

    auto series = service.post("/api/series/create", {{"name", "Saga"}, {"folder_path", ""}});
    ASSERT_EQ(series.status, 200) << series.detail();
    series_root = series.body["root_path"].get<std::string>();

    allowed = {home / ".config" / "tessaly", home / ".local" / "share" / "tessaly",
               home / "Documents" / "Tessaly"};
    before = snapshot(home, allowed);
  }

  fs::path create_project(const std::string& title) {
    auto reply = service.post("/api/projects/create", {{"folder_path", ""}, {"title", title}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body.value("root_path", "");
  }

  /// A value that lets the operation get past this field.
  json good_value(const std::string& key, const std::string& kind) const {
    static const std::set<std::string> project_fields = {"folder_path", "root_path", "project_path",
                                                         "path"};
    if (project_fields.contains(key)) return root.string();
    if (key == "series_path") return series_root.string();
    if (key == "filename" || key == "chapter_filename") return "01-one.md";
    if (key == "chapter_path") return (root / "manuscript" / "01-one.md").string();
    if (key == "index") return kind == "query" ? json("1") : json(1);
    if (key == "template_type" || key == "story_type") return "novel";
    if (key == "content_mode") return "general";
    if (key == "provider_id") return "fakeco";
    if (kind == "integer") return 1;
    if (kind == "boolean") return true;
    if (kind == "nullable_amount") return 1.5;
    if (kind == "string_list" || kind == "object_list") return json::array();
    if (kind == "string_map" || kind == "string_list_map") return json::object();
    return "Some text.";
  }

  /// Values no caller should send for a field of this kind; each must be answered calmly.
  std::vector<json> bad_values(const std::string& kind) const {
    const std::string huge = "- Trait [hidden]: " + std::string(kHugeBytes, 'h') + " hidden";
    std::vector<json> values = {
        "",
        huge,
        "../../outside/secret.md",
        "..",
        "sub/../../x.md",
        std::string("01-one\0.md", 10),
        (outside / "secret.md").string(),
        (outside / "secret-link.md").string(),
        (outside / "missing" / "deeper").string(),
        (root / "manuscript" / ".." / ".." / "outside").string(),
        linked.string(),
        deep.string(),
        borrowed.string(),
        (linked / "manuscript" / "secret.md").string(),
        (root / "manuscript" / "02-link.md").string(),
        (root / "manuscript" / "03-fifo.md").string(),
        "02-link.md",
        "link.md",
        "03-fifo.md",
        "04-folder.md",
        "Documents.md",
        std::string(300, 'n') + ".md",
    };
    if (kind == "object_list") {
      values.push_back(json::array({json::object({{"id", nullptr}})}));
      values.push_back(json::array({json::object({{"id", "x"}, {"base_url", "ftp://x"}})}));
      values.push_back(
          json::array({json::object({{"id", huge}, {"models", json::array({nullptr})}})}));
    }
    if (kind == "query") {
      // A request line past the server's limit is refused before it is read, so the longest
      // query value tried is one a request line can hold.
      std::replace(values.begin(), values.end(), json(huge), json(huge.substr(0, 4000)));
      values.push_back("\xff\xfe");
      values.push_back("-1");
      values.push_back("99999999999999999999999");
      return values;
    }
    for (json other : {json(nullptr), json(12345), json(-1), json(1.5), json(true),
                       json::array({1, 2}), json::array({nullptr}), json::object({{"a", 1}}),
                       json::object({{"a", nullptr}}), json::parse(deep_array(60))})
      values.push_back(other);
    return values;
  }

  Reply send(const std::string& method, const std::string& path, const json& body,
             const httplib::Params& query) {
    if (method == "GET") return service.get(path, query);
    if (method == "DELETE") return service.del(path, query);
    if (method == "POST") return service.post(path, body);
    return service.put(path, body);
  }

  /// Sends the request with `fields` at their good values except `bad_key`, set to `bad`.
  Reply send_with(const std::map<std::string, std::string>& fields, const std::string& bad_key,
                  const json& bad) {
    const auto& route = GetParam();
    json body = json::object();
    httplib::Params query;
    for (const auto& [key, kind] : fields) {
      const json value = key == bad_key ? bad : good_value(key, kind);
      if (kind == "query") {
        query.emplace(key, value.is_string() ? value.get<std::string>() : value.dump());
      } else {
        body[key] = value;
      }
    }
    return send(route.method, concrete_path(route.pattern), body, query);
  }

  /// The fields the operation reads, learnt by sending it what it asks for until it asks no more.
  std::map<std::string, std::string> learn_fields() {
    std::map<std::string, std::string> fields;
    std::mutex mutex;
    core::testing::set_field_observer([&](std::string_view key, std::string_view kind) {
      std::lock_guard lock(mutex);
      fields.try_emplace(std::string(key), std::string(kind));
    });
    for (size_t known = SIZE_MAX; known != fields.size();) {
      known = fields.size();
      auto copy = [&] {
        std::lock_guard lock(mutex);
        return fields;
      }();
      send_with(copy, "", nullptr);
    }
    core::testing::set_field_observer({});
    return fields;
  }

  void expect_calm(const Reply& reply, const std::string& what) {
    EXPECT_TRUE(reply.status >= 200 && reply.status < 500)
        << what << " → " << reply.status << " " << reply.detail();
    EXPECT_EQ(reply.body.dump().find(kOutsideText), std::string::npos)
        << what << " → a reply carries text read outside the project: "
        << reply.body.dump().substr(0, 300);
    if (reply.status >= 400) {
      EXPECT_FALSE(reply.detail().empty()) << what << " → " << reply.status << " without a detail";
    }
  }

  void expect_still_up_and_nothing_outside_touched() {
    auto health = service.raw_client().Get("/health");
    ASSERT_TRUE(health) << "the service went down";
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(snapshot(service.home().path(), allowed), before)
        << "something outside the project, settings and data folders changed";
  }

  FakeProvider fake;
  TestService service;
  fs::path outside, root, linked, deep, borrowed, series_root;
  std::vector<fs::path> allowed;
  std::map<std::string, std::string> before;
};

TEST_P(EveryRoute, BadFieldValuesGetA4xxAndTouchNothingOutside) {
  const auto fields = learn_fields();
  std::string learnt;
  for (const auto& [key, kind] : fields) learnt += key + " (" + kind + ") ";
  SCOPED_TRACE("fields read: " + learnt);
  for (const auto& [key, kind] : fields) {
    for (const json& bad : bad_values(kind)) {
      const std::string shown =
          bad.is_string() ? bad.get<std::string>().substr(0, 60) : bad.dump().substr(0, 60);
      expect_calm(send_with(fields, key, bad), key + " = " + shown);
    }
  }
  // Leaving each field out.
  for (const auto& [key, kind] : fields) {
    auto without = fields;
    without.erase(key);
    expect_calm(send_with(without, "", nullptr), "without " + key);
  }
  expect_still_up_and_nothing_outside_touched();
}

TEST_P(EveryRoute, BadBodiesAndAddressesGetA4xx) {
  const auto& route = GetParam();
  const std::string path = concrete_path(route.pattern);
  auto client = service.raw_client();
  const auto headers = service.auth_headers();
  const std::vector<std::string> bodies = {
      "{oops",
      "[]",
      "\"text\"",
      "null",
      "{\"a\": \"\xff\xfe\"}",
      "{\"a\": " + deep_array(100'000) + "}",
      deep_array(65),
      "{\"a\": \"" + std::string(kHugeBytes, 'a') + "\"}",
  };
  for (const auto& body : bodies) {
    if (route.method != "POST" && route.method != "PUT") break;  // no body is read
    const std::string what = route.method + " " + path + " with " + body.substr(0, 40);
    httplib::Result res = route.method == "POST"
                              ? client.Post(path, headers, body, "application/json")
                              : client.Put(path, headers, body, "application/json");
    ASSERT_TRUE(res) << what << ": no answer";
    Reply reply{res->status, json::parse(res->body, nullptr, false)};
    expect_calm(reply, what);
  }
  for (const std::string& part :
       {std::string("%FF"), std::string("..%2F..%2Foutside"), std::string(3000, 'p')}) {
    if (route.pattern.find('(') == std::string::npos) break;
    const std::string concrete = concrete_path(route.pattern, part);
    httplib::Result res = route.method == "GET"      ? client.Get(concrete, headers)
                          : route.method == "DELETE" ? client.Delete(concrete, headers)
                          : route.method == "POST"
                              ? client.Post(concrete, headers, "{}", "application/json")
                              : client.Put(concrete, headers, "{}", "application/json");
    ASSERT_TRUE(res) << concrete;
    expect_calm({res->status, json::parse(res->body, nullptr, false)}, concrete.substr(0, 60));
  }
  expect_still_up_and_nothing_outside_touched();
}

INSTANTIATE_TEST_SUITE_P(Api, EveryRoute, ::testing::ValuesIn(registered_routes()), test_name);

TEST(RouteTable, HoldsEveryOperationOfTheService) {
  const auto routes = registered_routes();
  EXPECT_GT(routes.size(), 20u);
  std::set<std::string> seen;
  for (const auto& route : routes)
    EXPECT_TRUE(seen.insert(route.method + " " + route.pattern).second);
  EXPECT_TRUE(seen.contains("PUT /api/settings"));
  EXPECT_TRUE(seen.contains("POST /api/documents/chapter"));
}

}  // namespace
}  // namespace tessaly::testing
