// Project home and project settings operations, over HTTP against a throwaway HOME.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_service.hpp"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;

// Drives the project and series routes with HTTP calls, then checks both the JSON replies and the
// files left on disk. Every test builds its own TestService with a home of its own, so the vault
// and the recent list start out empty. create() posts a project with a blank folder_path, which
// places it under vault(), and returns the record whose root_path and project_id feed the later
// calls. A status other than 200 there is reported but does not stop the test, so the caller
// carries on with whatever body came back.
json create(TestService& service, const std::string& title, const std::string& type = "novel") {
  auto reply = service.post(
      "/api/projects/create",
      {{"folder_path", ""}, {"title", title}, {"description", "d"}, {"story_type", type}});
  EXPECT_EQ(reply.status, 200) << reply.detail();
  return reply.body;
}

// Where a project lands when folder_path is blank. Tests also use its absence as proof that a
// refused request created nothing, not even this parent folder.
fs::path vault(const TestService& service) {
  return service.home().path() / "Documents" / "Tessaly";
}

// Checks the reply and the disk separately: the title keeps its colon in the record, while the
// folder name made from it loses it.
TEST(ProjectsApi, CreateLaysOutAProjectUnderTheVault) {
  TestService service;
  json record = create(service, "The Ember: Chronicles");
  fs::path root = record["root_path"].get<std::string>();
  EXPECT_EQ(root.parent_path(), vault(service));
  EXPECT_EQ(root.filename(), "The Ember Chronicles");  // ':' is not kept in folder names
  EXPECT_EQ(record["title"], "The Ember: Chronicles");
  EXPECT_EQ(record["description"], "d");
  EXPECT_EQ(record["content_mode_default"], "general");
  EXPECT_EQ(record["outline_template"], "novel");
  EXPECT_TRUE(record["default_model"].is_null());
  EXPECT_TRUE(record["series_id"].is_null());
  EXPECT_EQ(record["project_id"].get<std::string>().size(), 36u);
  // The nested entries matter as much as the top ones. Streaming the name into the failure message
  // tells which folder is missing, since the loop goes on after a failure.
  for (const char* sub : {"manuscript", "summaries/chapters", "summaries/scenes",
                          "profiles/character", "profiles/relationship", "profiles/location",
                          "profiles/lore", "exports", "snapshots", "pipeline", ".tessaly"})
    EXPECT_TRUE(fs::is_directory(root / sub)) << sub;
  // starts_with, not find, because the front matter must open the file: even a blank line before
  // the first "---" would fail here.
  EXPECT_TRUE(
      read_text(root / "notes" / "outline.md").starts_with("---\ntarget_word_count: 90000\n"));
  EXPECT_NE(read_text(root / "notes" / "style-guide.md").find("## Dialogue"), std::string::npos);
  // No staging folder is left behind.
  for (const auto& entry : fs::directory_iterator(vault(service)))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// The second "Ash" finds its folder name taken and becomes "Ash 2" instead of failing or sharing
// the first folder. The ids must differ too, since the recent list is addressed by project_id.
TEST(ProjectsApi, SameTitleGetsAUniqueFolderAndAShortStoryItsTemplate) {
  TestService service;
  json first = create(service, "Ash");
  json second = create(service, "Ash", "short_story");
  EXPECT_EQ(fs::path(second["root_path"].get<std::string>()).filename(), "Ash 2");
  EXPECT_NE(first["project_id"], second["project_id"]);
  EXPECT_EQ(second["outline_template"], "short_story");
  EXPECT_NE(read_text(fs::path(second["root_path"].get<std::string>()) / "notes" / "outline.md")
                .find("## Seven-Point Structure"),
            std::string::npos);
}

// Pins which status each kind of bad input gets, and that refusal comes before anything is written
// to disk or to the recent list.
TEST(ProjectsApi, CreateRefusesBadInputAndMakesNothing) {
  TestService service;
  struct Case {
    json body;
    int status;
  };
  // A missing title or one of the wrong JSON type is 422; a readable but unacceptable value, such
  // as a blank title, an unknown story type or a relative folder, is 400; an absolute folder that
  // does not exist is 404. The last two rows leave out story_type, so the folder alone must be
  // what is refused.
  const Case cases[] = {
      {{{"folder_path", ""}, {"title", "   "}, {"story_type", "novel"}}, 400},
      {{{"folder_path", ""}, {"title", "X"}, {"story_type", "epic_poem"}}, 400},
      {{{"folder_path", ""}, {"story_type", "novel"}}, 422},
      {{{"folder_path", ""}, {"title", 7}}, 422},
      {{{"folder_path", "relative/folder"}, {"title", "X"}}, 400},
      {{{"folder_path", "/no/such/folder"}, {"title", "X"}}, 404},
  };
  for (const auto& c : cases) {
    auto reply = service.post("/api/projects/create", c.body);
    EXPECT_EQ(reply.status, c.status) << c.body.dump();
    EXPECT_FALSE(reply.detail().empty());
  }
  // The first four rows name the default location, so creating the vault before checking the other
  // fields would show up here.
  EXPECT_FALSE(fs::exists(vault(service)));
  EXPECT_EQ(service.get("/api/projects/recent").body, json::array());
}

// A permission failure from the file system must reach the user as a 403 whose text names both the
// cause and the folder.
TEST(ProjectsApi, AFolderThatCannotBeWrittenIsA403SayingSo) {
  TestService service;
  // Root may write anywhere but in /sys; anyone else is stopped by the folder's mode.
  fs::path locked = service.home().path() / "locked";
  fs::create_directories(locked);
  // Read and execute without write: the folder can still be listed and entered, but nothing can be
  // created in it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // Mode bits do not stop root, so a run as root would create the book in the locked folder and
  // fail the test. /sys refuses new folders even then.
  const std::string folder = ::geteuid() == 0 ? "/sys" : locked.string();
  auto reply = service.post("/api/projects/create", {{"folder_path", folder}, {"title", "Book"}});
  EXPECT_EQ(reply.status, 403) << reply.detail();
  EXPECT_NE(reply.detail().find("permission denied"), std::string::npos) << reply.detail();
  EXPECT_NE(reply.detail().find(folder), std::string::npos) << reply.detail();
  // Write permission comes back so that anything wrongly left inside can be deleted. The checks
  // above are EXPECTs, so this line is reached even when one fails; an ASSERT would return first
  // and leave the folder locked.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(locked));
}

// /proc exists but takes no new folders, whoever asks. The exact code is left open; what counts is
// that the reply blames the request (4xx) and not the service (5xx).
TEST(ProjectsApi, AFolderThatTakesNoNewFoldersIsA4xxNotAFault) {
  TestService service;
  for (const char* route : {"/api/projects/create", "/api/series/create"}) {
    // One body serves both routes: the project route needs "title" and the series route needs
    // "name".
    auto reply = service.post(route, {{"folder_path", "/proc"}, {"title", "Book"}, {"name", "Saga"}});
    EXPECT_GE(reply.status, 400) << route << ": " << reply.detail();
    EXPECT_LT(reply.status, 500) << route << ": " << reply.detail();
    // A 422 about the fields would also pass the range check, so the detail must name the folder
    // to show that the request got as far as using it.
    EXPECT_NE(reply.detail().find("/proc"), std::string::npos) << reply.detail();
  }
  EXPECT_EQ(service.get("/api/projects/recent").body, json::array());
}

// The leftovers are planted after create() and before the open call, so opening is what has to
// remove them.
TEST(ProjectsApi, OpeningAProjectSweepsWhatAnInterruptedSaveLeft) {
  TestService service;
  fs::path root = create(service, "Alpha")["root_path"].get<std::string>();
  write_text(root / "manuscript" / ".tessaly-0123456789ab.tmp", "half a chapter");
  // This one lies two levels below summaries, in a folder that create() is not expected to lay
  // out, so a sweep of the known folders alone would miss it.
  write_text(root / "summaries" / "scenes" / "01-x" / ".tessaly-ba9876543210.tmp", "half");
  write_text(root / "manuscript" / "01-one.md", "# One\n");
  ASSERT_EQ(service.post("/api/projects/open", {{"folder_path", root.string()}}).status, 200);
  EXPECT_FALSE(fs::exists(root / "manuscript" / ".tessaly-0123456789ab.tmp"));
  EXPECT_FALSE(fs::exists(root / "summaries" / "scenes" / "01-x" / ".tessaly-ba9876543210.tmp"));
  // The sweep must go by the temporary file's name: a real chapter beside it in the same folder
  // has to survive.
  EXPECT_TRUE(fs::exists(root / "manuscript" / "01-one.md"));
}

// Creating a project already lists it, so Beta is on top after the two creates. Opening Alpha then
// has to move it above Beta.
TEST(ProjectsApi, RecentListIsNewestFirstAndChecksFoldersWhenRead) {
  TestService service;
  json a = create(service, "Alpha");
  json b = create(service, "Beta");
  auto opened = service.post("/api/projects/open", {{"folder_path", a["root_path"]}});
  ASSERT_EQ(opened.status, 200) << opened.detail();
  EXPECT_EQ(opened.body["project_id"], a["project_id"]);

  auto recent = service.get("/api/projects/recent").body;
  // Still two entries after three events: opening a listed project moves its entry and adds no
  // duplicate. The ASSERT also guards the indexing that follows.
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0]["title"], "Alpha");
  EXPECT_EQ(recent[1]["title"], "Beta");
  EXPECT_EQ(recent[0]["exists"], true);
  EXPECT_EQ(recent[0]["series_name"], "");
  EXPECT_EQ(recent[0]["story_type"], "novel");
  EXPECT_FALSE(recent[0]["last_opened"].get<std::string>().empty());

  // The folder is deleted behind the service's back. Its entry stays in second place, and only
  // "exists" turns false, so a listed project with a missing folder can still be shown and
  // forgotten.
  fs::remove_all(b["root_path"].get<std::string>());
  recent = service.get("/api/projects/recent").body;
  EXPECT_EQ(recent[1]["exists"], false);

  // Forgetting goes by project_id and works although the folder is already gone, so it cannot
  // depend on reading the project from disk.
  auto forgot = service.del("/api/projects/recent/" + b["project_id"].get<std::string>());
  EXPECT_EQ(forgot.status, 200);
  recent = service.get("/api/projects/recent").body;
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0]["title"], "Alpha");
  // Forgetting what is already gone succeeds (the interface may ask twice).
  EXPECT_EQ(service.del("/api/projects/recent/" + b["project_id"].get<std::string>()).status, 200);
  EXPECT_EQ(service.del("/api/projects/recent/no-such-id").status, 200);
  EXPECT_EQ(service.get("/api/projects/recent").body.size(), 1u);
}

// Covers two ways the list can go stale or bad: a title changed through the settings after the
// entry was made, and a list file that no longer parses.
TEST(ProjectsApi, RecentTitleFollowsTheProjectAndAnUnreadableListCountsAsEmpty) {
  TestService service;
  json a = create(service, "Old Title");
  ASSERT_EQ(
      service.put("/api/projects/settings", {{"root_path", a["root_path"]}, {"title", "New Title"}})
          .status,
      200);
  EXPECT_EQ(service.get("/api/projects/recent").body[0]["title"], "New Title");

  // Overwrites the stored list, which holds one project by now, so an empty array can only mean
  // that the broken file was read and tolerated.
  write_text(service.home().path() / ".local" / "share" / "tessaly" / "recent.json", "{not json");
  auto reply = service.get("/api/projects/recent");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, json::array());
}

// An existing folder without a project and a folder that is missing both give 404. A path to a
// plain file or a relative path gives 400, and a body without folder_path gives 422.
TEST(ProjectsApi, OpenRefusesWhatIsNotAProject) {
  TestService service;
  fs::path plain = service.home().path() / "plain";
  fs::create_directories(plain);
  write_text(service.home().path() / "file.txt", "x");
  EXPECT_EQ(service.post("/api/projects/open", {{"folder_path", plain.string()}}).status, 404);
  EXPECT_EQ(service.post("/api/projects/open", {{"folder_path", (plain / "gone").string()}}).status,
            404);
  EXPECT_EQ(service
                .post("/api/projects/open",
                      {{"folder_path", (service.home().path() / "file.txt").string()}})
                .status,
            400);
  EXPECT_EQ(service.post("/api/projects/open", {{"folder_path", "plain"}}).status, 400);
  EXPECT_EQ(service.post("/api/projects/open", json::object()).status, 422);
  // A refused open must not leave an entry in the recent list.
  EXPECT_EQ(service.get("/api/projects/recent").body, json::array());
}

// Follows one series from creation through a book inside it to the folder inspection, comparing
// ids and paths between the replies.
TEST(ProjectsApi, SeriesBooksInheritAndInspectFolderTellsKinds) {
  TestService service;
  auto series = service.post("/api/series/create", {{"folder_path", ""},
                                                    {"name", "The Ember Throne Saga"},
                                                    {"genre", "epic fantasy"},
                                                    {"tone", "dark"},
                                                    {"content_mode", "mature"}});
  // Has to be an ASSERT: the next line converts root_path to a string, which would throw if an
  // error reply lacked it.
  ASSERT_EQ(series.status, 200) << series.detail();
  std::string series_path = series.body["root_path"];
  EXPECT_TRUE(fs::is_regular_file(fs::path(series_path) / "series.json"));

  // Genre, tone and content mode are left out on purpose, so the values checked below can only
  // have come from the series.
  auto book = service.post("/api/projects/create-in-series", {{"series_path", series_path},
                                                              {"title", "The Ashen Crown"},
                                                              {"description", ""},
                                                              {"story_type", "novella"}});
  ASSERT_EQ(book.status, 200) << book.detail();
  EXPECT_EQ(fs::path(book.body["root_path"].get<std::string>()).parent_path(),
            fs::path(series_path));
  // The series field content_mode becomes the book's content_mode_default. A project created
  // outside a series gets "general", so "mature" shows the inheritance at work.
  EXPECT_EQ(book.body["content_mode_default"], "mature");
  EXPECT_EQ(book.body["genre"], "epic fantasy");
  EXPECT_EQ(book.body["tone"], "dark");
  EXPECT_EQ(book.body["series_id"], series.body["id"]);
  EXPECT_EQ(book.body["series_path"], series_path);
  EXPECT_EQ(service.get("/api/projects/recent").body[0]["series_name"], "The Ember Throne Saga");

  // Inspecting the series folder lists its books with enough to open one directly: id, path,
  // folder name and title must match the record from creation.
  auto inspected = service.get("/api/projects/inspect-folder", {{"path", series_path}});
  ASSERT_EQ(inspected.status, 200);
  EXPECT_EQ(inspected.body["kind"], "series");
  EXPECT_EQ(inspected.body["title"], "The Ember Throne Saga");
  ASSERT_EQ(inspected.body["books"].size(), 1u);
  EXPECT_EQ(inspected.body["books"][0]["title"], "The Ashen Crown");
  EXPECT_EQ(inspected.body["books"][0]["folder_name"], "The Ashen Crown");
  EXPECT_EQ(inspected.body["books"][0]["project_id"], book.body["project_id"]);
  EXPECT_EQ(inspected.body["books"][0]["root_path"], book.body["root_path"]);

  auto project = service.get("/api/projects/inspect-folder", {{"path", book.body["root_path"]}});
  EXPECT_EQ(project.body["kind"], "project");
  EXPECT_EQ(project.body["path"], book.body["root_path"]);
  EXPECT_EQ(project.body["title"], "The Ashen Crown");

  // The home folder exists but is neither a project nor a series, which is a normal answer of kind
  // "other". Only a missing folder is a 404, and a missing path parameter a 422.
  auto other =
      service.get("/api/projects/inspect-folder", {{"path", service.home().path().string()}});
  EXPECT_EQ(other.body["kind"], "other");
  EXPECT_EQ(service.get("/api/projects/inspect-folder", {{"path", "/no/such"}}).status, 404);
  EXPECT_EQ(service.get("/api/projects/inspect-folder").status, 422);
}

// A blank name and an unknown content mode are refused before the vault is created, as with
// projects.
TEST(ProjectsApi, SeriesFailures) {
  TestService service;
  EXPECT_EQ(service.post("/api/series/create", {{"folder_path", ""}, {"name", " "}}).status, 400);
  EXPECT_EQ(
      service
          .post("/api/series/create", {{"folder_path", ""}, {"name", "S"}, {"content_mode", "x"}})
          .status,
      400);
  EXPECT_FALSE(fs::exists(vault(service)));
  // The folder exists, so the 404 here is about it not being a series, and the detail has to say
  // so.
  auto not_series =
      service.post("/api/projects/create-in-series",
                   {{"series_path", service.home().path().string()}, {"title", "Book"}});
  EXPECT_EQ(not_series.status, 404);
  EXPECT_NE(not_series.detail().find("series"), std::string::npos);
}

// Unlike creation, where a blank title is a 400, an update with a blank title succeeds, keeps the
// old title and still applies the other members.
TEST(ProjectsApi, SettingsRoundTripAndBlankTitleKeepsTheOldOne) {
  TestService service;
  json record = create(service, "Kept");
  auto got = service.get("/api/projects/settings", {{"root_path", record["root_path"]}});
  ASSERT_EQ(got.status, 200);
  EXPECT_EQ(got.body["cost_tier"], "standard");
  EXPECT_EQ(got.body["genre"], "");

  auto put = service.put("/api/projects/settings", {{"root_path", record["root_path"]},
                                                    {"title", "   "},
                                                    {"description", "new d"},
                                                    {"genre", "noir"},
                                                    {"tone", "bleak"},
                                                    {"content_mode_default", "explicit"},
                                                    {"cost_tier", "premium"},
                                                    {"default_model", "openai/gpt-4o-mini"}});
  ASSERT_EQ(put.status, 200) << put.detail();
  EXPECT_EQ(put.body["title"], "Kept");
  EXPECT_EQ(put.body["description"], "new d");
  EXPECT_EQ(put.body["content_mode_default"], "explicit");
  // Reads the settings again with a new request, since the PUT reply alone could echo values that
  // were never saved.
  got = service.get("/api/projects/settings", {{"root_path", record["root_path"]}});
  EXPECT_EQ(got.body["genre"], "noir");
  EXPECT_EQ(got.body["tone"], "bleak");
  EXPECT_EQ(got.body["cost_tier"], "premium");
  EXPECT_EQ(got.body["default_model"], "openai/gpt-4o-mini");

  // An explicit null clears the model, which is different from leaving the member out.
  put = service.put("/api/projects/settings",
                    {{"root_path", record["root_path"]}, {"default_model", nullptr}});
  EXPECT_TRUE(put.body["default_model"].is_null());
  EXPECT_EQ(put.body["genre"], "noir");  // members left out are kept
}

// An update is all or nothing: one bad member must keep the good ones beside it from being saved.
TEST(ProjectsApi, BadSettingsChangeNothing) {
  TestService service;
  json record = create(service, "Steady");
  fs::path meta = fs::path(record["root_path"].get<std::string>()) / "project.json";
  std::string before = read_text(meta);
  struct Case {
    json body;
    int status;
  };
  // The two 400 rows pair a valid new title with a bad value, so a title written before the other
  // member was checked would show in the file.
  const Case cases[] = {
      {{{"root_path", record["root_path"]}, {"title", "T"}, {"cost_tier", "luxury"}}, 400},
      {{{"root_path", record["root_path"]}, {"title", "T"}, {"content_mode_default", "spicy"}},
       400},
      {{{"root_path", record["root_path"]}, {"title", 5}}, 422},
      {{{"title", "T"}}, 422},
      {{{"root_path", "/nowhere"}, {"title", "T"}}, 404},
  };
  for (const auto& c : cases) {
    auto reply = service.put("/api/projects/settings", c.body);
    EXPECT_EQ(reply.status, c.status) << c.body.dump();
    EXPECT_FALSE(reply.detail().empty());
  }
  // Compares the whole file text, so even a rewrite that changed only a timestamp or the
  // formatting would fail.
  EXPECT_EQ(read_text(meta), before);
}

// Applying a template changes two things together, the outline file and the project's
// outline_template setting, and both are checked.
TEST(ProjectsApi, ApplyOutlineTemplateReplacesTheOutline) {
  TestService service;
  json record = create(service, "Swap");
  fs::path outline = fs::path(record["root_path"].get<std::string>()) / "notes" / "outline.md";
  // Stands in for the user's own text, which must be replaced entirely, not kept or appended to.
  write_text(outline, "my own notes");
  auto reply = service.post("/api/projects/apply-outline-template",
                            {{"root_path", record["root_path"]}, {"template_type", "short_story"}});
  ASSERT_EQ(reply.status, 200) << reply.detail();
  EXPECT_EQ(read_text(outline), reply.body["content"].get<std::string>());
  EXPECT_NE(read_text(outline).find("Pick one, delete the rest"), std::string::npos);
  // The project was created as a novel, so "short_story" here shows that the choice was stored
  // too.
  EXPECT_EQ(service.get("/api/projects/settings", {{"root_path", record["root_path"]}})
                .body["outline_template"],
            "short_story");

  // An unknown template must be refused before the outline is touched: the file still equals the
  // content returned by the earlier, successful call.
  auto bad = service.post("/api/projects/apply-outline-template",
                          {{"root_path", record["root_path"]}, {"template_type", "screenplay"}});
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(read_text(outline), reply.body["content"].get<std::string>());
}

}  // namespace
}  // namespace tessaly::testing
