// The profile operations over real HTTP: create, list, load, save, delete and import, with the
// bad input an author's slip or a hostile caller would send.
#include "profiles_fixture.hpp"

#include <functional>

#include <fmt/core.h>

namespace tessaly::testing {
namespace {

// The `name` argument goes into the "trait" member. Importance is passed on as given, so a test
// can also send a value the service refuses.
json trait(const std::string& id, const std::string& name, const std::string& description,
           const std::string& importance) {
  return {{"id", id}, {"trait", name}, {"description", description}, {"importance", importance}};
}

// One record goes through create, edit, save and load. Create trims the blanks around name and
// role, so "  Kael Ardent " is stored as "Kael Ardent" and gives the file name kael-ardent.md.
TEST_F(ProfilesApi, CreateEditSaveAndReadBack) {
  auto created = create("character", "  Kael Ardent ", " protagonist ");
  ASSERT_EQ(created.status, 200) << created.detail();
  json kael = created.body;
  EXPECT_EQ(kael["filename"], "kael-ardent.md");
  EXPECT_EQ(kael["name"], "Kael Ardent");
  EXPECT_EQ(kael["role"], "protagonist");
  EXPECT_EQ(kael["status"], "active");
  EXPECT_EQ(kael["tags"], json::array());
  EXPECT_EQ(kael["full_ai_summary"], "");
  EXPECT_EQ(kael["sections"].size(), 8u);
  EXPECT_EQ(kael["sections"]["voice_notes"],
            json({{"content", ""}, {"trait_blocks", json::array()}, {"ai_summary", ""}}));
  EXPECT_TRUE(fs::is_regular_file(profile_file("character", "kael-ardent.md")));

  kael["tags"] = {"strategist", "guarded"};
  kael["status"] = "archived";
  // t1 has a line break inside its description and t2 has no description at all; both shapes must
  // survive the trip through the Markdown file.
  kael["sections"]["physical_traits"]["trait_blocks"] = {
      trait("t1", "Height", "Tall and broad-shouldered\nwith close-cropped silver hair.", "core"),
      trait("t2", "Scar", "", "background")};
  kael["sections"]["voice_notes"]["trait_blocks"] = {trait("t3", "Clipped", "Short orders.", "present")};
  // This content imitates the file's own syntax for a section heading and a trait line. It must
  // come back as plain content, not open a section or become a trait block.
  kael["sections"]["overview"]["content"] = "## not a heading\n- not a trait [core]: either";
  kael["full_ai_summary"] = "Kael leads.";
  kael["pronunciation"] = "KAY-el";  // a member the interface does not know passes through
  auto saved = save(kael);
  ASSERT_EQ(saved.status, 200) << saved.detail();
  // A save changes the version, so the two records are compared without it. The load below is
  // compared whole, because reading must not change anything.
  EXPECT_EQ(stored_record(saved.body), stored_record(kael));
  EXPECT_EQ(load("character", "kael-ardent.md").body, saved.body);

  // Equal bodies show only that writing and reading agree with each other. Looking at the text
  // pins the format: a trait is "- name [importance]: description", and a further line of the
  // description is indented by two spaces.
  const std::string file = read_text(profile_file("character", "kael-ardent.md"));
  EXPECT_NE(file.find("- Height [core]: Tall and broad-shouldered\n  with close-cropped silver hair.\n"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find("pronunciation: \"KAY-el\""), std::string::npos) << file;
}

// The names are created out of order and three more files are written into the folder directly. An
// unreadable .md file stays in the list under its file name without the extension and gets an
// "error" member; notes.txt is left out because of its extension.
TEST_F(ProfilesApi, ListsInNameOrderAndShowsUnreadableFiles) {
  for (const char* name : {"zara", "Aldo", "mira", "Bren"}) ASSERT_EQ(create("character", name).status, 200);
  write_text(profile_file("character", "broken.md"), "---\nname: [unclosed\n---\n");
  write_text(profile_file("character", "plain.md"), "Just some notes.\n");
  write_text(profile_file("character", "notes.txt"), "not a profile file");

  auto listed = list("character");
  ASSERT_EQ(listed.status, 200) << listed.detail();
  std::vector<std::string> names;
  for (const auto& entry : listed.body) names.push_back(entry["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Aldo", "Bren", "broken", "mira", "plain", "zara"}));
  for (const auto& entry : listed.body) {
    EXPECT_EQ(entry["type"], "character");
    const bool broken = entry["filename"] == "broken.md" || entry["filename"] == "plain.md";
    EXPECT_EQ(entry.contains("error"), broken) << entry;
  }
  // Index 2 is broken.md, which sorts after Aldo and Bren in the order checked above.
  EXPECT_NE(listed.body[2]["error"].get<std::string>().find("not valid YAML"), std::string::npos);

  // The file exists but holds no readable record, so the answer is 409 and not the 404 of an
  // absent file.
  auto opened = load("character", "broken.md");
  EXPECT_EQ(opened.status, 409);
  EXPECT_NE(opened.detail().find("cannot be read"), std::string::npos);
  EXPECT_EQ(list("lore").body, json::array());
}

// "Ashenmere" and "ashenmere!" both reduce to ashenmere, so the second create must take
// ashenmere-2.md and leave the first file alone. Both names are free again for the next type
// because each type has its own folder under profiles.
TEST_F(ProfilesApi, CreatesEveryStoryTypeInItsOwnFolderUnderFreeNames) {
  for (const char* type : {"character", "relationship", "location", "lore"}) {
    auto first = create(type, "Ashenmere");
    auto second = create(type, "ashenmere!");
    ASSERT_EQ(first.status, 200) << first.detail();
    EXPECT_EQ(first.body["type"], type);
    EXPECT_EQ(first.body["filename"], "ashenmere.md");
    EXPECT_EQ(second.body["filename"], "ashenmere-2.md");
    EXPECT_TRUE(fs::is_regular_file(profile_file(type, "ashenmere-2.md")));
  }
  EXPECT_EQ(create("location", "Northwatch Harbor").body["sections"].size(), 7u);
  EXPECT_EQ(create("lore", "The Ember Rite").body["sections"].size(), 6u);
}

TEST_F(ProfilesApi, DeleteRemovesTheFile) {
  ASSERT_EQ(create("lore", "The Ember Rite").status, 200);
  EXPECT_EQ(remove("lore", "the-ember-rite.md").status, 200);
  EXPECT_FALSE(fs::exists(profile_file("lore", "the-ember-rite.md")));
  EXPECT_EQ(remove("lore", "the-ember-rite.md").status, 404);
  EXPECT_EQ(load("lore", "the-ember-rite.md").status, 404);
}

// Runs a table of requests that must be refused, then checks that the disk is as it was. In the
// table, a member that is missing or has the wrong JSON type gives 422 and its name, a value of
// the right type that is not acceptable gives 400, and a project or chapter that is not there
// gives 404.
TEST_F(ProfilesApi, BadInputGetsAClearAnswerAndChangesNothing) {
  auto created = create("character", "Kael");
  ASSERT_EQ(created.status, 200);
  const json kael = created.body;
  const auto before = disk();
  const std::string other_folder = (service_home() / "Documents").string();
  fs::create_directories(other_folder);
  // Copies the valid record and changes one thing in it, so the refusal can only come from that
  // change and no case affects the next.
  auto with = [&](auto change) {
    json profile = kael;
    change(profile);
    return profile;
  };
  // Aims at kael.md, which exists, so a bad record that was accepted would overwrite it and show
  // in the final comparison.
  auto save_body = [&](const json& profile) {
    return json{{"folder_path", folder()}, {"filename", "kael.md"}, {"profile", profile}};
  };
  const struct {
    const char* what;
    std::string method;
    std::string path;
    json body;
    // Sent with GET and DELETE, while `body` goes only with POST; the one a case does not use is
    // left as nullptr or {}.
    httplib::Params query;
    int status;
    // Text the error message must contain. An empty string is found in any message, so those cases
    // check only the status.
    std::string detail;
  } cases[] = {
      {"list without a type", "GET", "/api/profiles/list", nullptr, {{"folder_path", folder()}}, 422, "'type'"},
      {"list of an unknown type", "GET", "/api/profiles/list", nullptr, {{"folder_path", folder()}, {"type", "villain"}}, 400, "not a profile type"},
      {"list of a folder that is no project", "GET", "/api/profiles/list", nullptr, {{"folder_path", other_folder}, {"type", "lore"}}, 404, "No Tessaly project"},
      {"list of a relative folder", "GET", "/api/profiles/list", nullptr, {{"folder_path", "Books/x"}, {"type", "lore"}}, 400, "absolute"},
      {"load with ../", "GET", "/api/profiles/profile", nullptr, {{"folder_path", folder()}, {"type", "character"}, {"filename", "../../project.json"}}, 400, ""},
      {"load of a path", "GET", "/api/profiles/profile", nullptr, {{"folder_path", folder()}, {"type", "character"}, {"filename", "sub/kael.md"}}, 400, "not a path"},
      {"load of a file that is not .md", "GET", "/api/profiles/profile", nullptr, {{"folder_path", folder()}, {"type", "character"}, {"filename", "kael.txt"}}, 400, "name.md"},
      {"delete with ../", "DELETE", "/api/profiles/profile", nullptr, {{"folder_path", folder()}, {"type", "lore"}, {"filename", "../character/kael.md"}}, 400, ""},
      {"delete of an unknown type", "DELETE", "/api/profiles/profile", nullptr, {{"folder_path", folder()}, {"type", "../character"}, {"filename", "kael.md"}}, 400, "not a profile type"},
      {"save without a profile", "POST", "/api/profiles/save", {{"folder_path", folder()}, {"filename", "kael.md"}}, {}, 422, "'profile'"},
      {"save with a profile that is a string", "POST", "/api/profiles/save", {{"folder_path", folder()}, {"filename", "kael.md"}, {"profile", "kael"}}, {}, 422, "'profile'"},
      {"save without a file name", "POST", "/api/profiles/save", {{"folder_path", folder()}, {"profile", kael}}, {}, 422, "'filename'"},
      {"save with ../", "POST", "/api/profiles/save", {{"folder_path", folder()}, {"filename", "../../escape.md"}, {"profile", kael}}, {}, 400, ""},
      {"save of an unknown type", "POST", "/api/profiles/save", save_body(with([](json& p) { p["type"] = "villain"; })), {}, 400, "not a profile type"},
      {"save with a number for a name", "POST", "/api/profiles/save", save_body(with([](json& p) { p["name"] = 7; })), {}, 422, "'profile.name'"},
      {"save with a blank name", "POST", "/api/profiles/save", save_body(with([](json& p) { p["name"] = "  "; })), {}, 400, "needs a name"},
      {"save with tags that are not strings", "POST", "/api/profiles/save", save_body(with([](json& p) { p["tags"] = {1, 2}; })), {}, 422, "'profile.tags'"},
      {"save with sections as a list", "POST", "/api/profiles/save", save_body(with([](json& p) { p["sections"] = json::array(); })), {}, 422, "'profile.sections'"},
      {"save with a section that is a string", "POST", "/api/profiles/save", save_body(with([](json& p) { p["sections"]["notes"] = "x"; })), {}, 422, "'profile.sections.notes'"},
      {"save with a trait without an id", "POST", "/api/profiles/save", save_body(with([](json& p) { p["sections"]["motivations"]["trait_blocks"] = {{{"trait", "x"}}}; })), {}, 422, "'profile.sections.motivations.trait_blocks[0].id'"},
      {"save with an unknown importance", "POST", "/api/profiles/save", save_body(with([](json& p) { p["sections"]["motivations"]["trait_blocks"] = {trait("a", "x", "y", "urgent")}; })), {}, 400, "importance"},
      {"save with a trait name over two lines", "POST", "/api/profiles/save", save_body(with([](json& p) { p["sections"]["motivations"]["trait_blocks"] = {trait("a", "x\ny", "", "core")}; })), {}, 400, "one line"},
      {"save with repeated trait ids", "POST", "/api/profiles/save", save_body(with([](json& p) { p["sections"]["motivations"]["trait_blocks"] = {trait("a", "x", "", "core"), trait("a", "y", "", "core")}; })), {}, 400, "share the id"},
      {"save with a section named like a template heading", "POST", "/api/profiles/save", save_body(with([](json& p) { p["sections"]["Voice Notes"] = json::object(); })), {}, 400, "taken"},
      {"save with a reserved member", "POST", "/api/profiles/save", save_body(with([](json& p) { p["trait_ids"] = 1; })), {}, 400, "keep for themselves"},
      {"save of a summary type into a project without that chapter", "POST", "/api/profiles/save", save_body(with([](json& p) { p["type"] = "chapter_summary"; })), {}, 404, ""},
      {"create without a name", "POST", "/api/profiles/create", {{"folder_path", folder()}, {"type", "lore"}}, {}, 422, "'name'"},
      {"create with a blank name", "POST", "/api/profiles/create", {{"folder_path", folder()}, {"type", "lore"}, {"name", " "}}, {}, 400, "needs a name"},
      {"create of an unknown type", "POST", "/api/profiles/create", {{"folder_path", folder()}, {"type", "villain"}, {"name", "x"}}, {}, 400, "not a profile type"},
      {"create with a role that is a list", "POST", "/api/profiles/create", {{"folder_path", folder()}, {"type", "lore"}, {"name", "x"}, {"role", {"a"}}}, {}, 422, "'role'"},
      {"import without a source", "POST", "/api/profiles/import", {{"folder_path", folder()}}, {}, 422, "'source_path'"},
  };
  for (const auto& c : cases) {
    Reply reply = c.method == "GET"      ? service.get(c.path, c.query)
                  : c.method == "DELETE" ? service.del(c.path, c.query)
                                         : service.post(c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
    EXPECT_NE(reply.detail().find(c.detail), std::string::npos) << c.what << ": " << reply.detail();
  }
  // One delete asks for ../character/kael.md from the lore folder. Followed as a path, it leads to
  // the profile created above, so a delete that obeyed it would show up here.
  EXPECT_EQ(disk(), before);
}

// Values too large to be read back from the file must be refused without harm to the good file.
// Each case spoils one member of a copy of the saved record, and the 422 must name the place so
// the author knows which text to shorten.
TEST_F(ProfilesApi, ARecordTheFileCannotHoldIsRefusedAndTheGoodFileStays) {
  auto created = create("character", "Kael");
  ASSERT_EQ(created.status, 200);
  json kael = created.body;
  kael["sections"]["overview"]["content"] = "Good text the author keeps.";
  ASSERT_EQ(save(kael).status, 200);
  const auto before = disk();
  // 5u << 20 is 5 × 1,048,576 = 5,242,880 characters; the 300u << 10 used below is 307,200.
  const std::string huge(5u << 20, 'w');
  const struct {
    const char* what;
    std::function<void(json&)> change;
    std::string field;
  } cases[] = {
      {"a 5 MB notes section", [&](json& p) { p["sections"]["notes"]["content"] = huge; }, "sections.notes"},
      {"a 5 MB full summary", [&](json& p) { p["full_ai_summary"] = huge; }, "full_ai_summary"},
      {"a huge trait description",
       [&](json& p) { p["sections"]["motivations"]["trait_blocks"] = {trait("a", "Want", huge, "core")}; },
       "sections.motivations"},
      {"front matter over the reader's size", [&](json& p) { p["appendix"] = std::string(300u << 10, 'x'); }, "appendix"},
      {"a role past the reader's size", [&](json& p) { p["role"] = std::string(300u << 10, '['); }, "role"},
  };
  for (const auto& c : cases) {
    json profile = kael;
    c.change(profile);
    auto reply = save(profile);
    // The detail is cut to 300 characters so that a reply quoting the huge value cannot flood the
    // test output.
    EXPECT_EQ(reply.status, 422) << c.what << ": " << reply.detail().substr(0, 300);
    EXPECT_NE(reply.detail().find(c.field), std::string::npos) << c.what << ": " << reply.detail().substr(0, 300);
  }
  EXPECT_EQ(disk(), before);
  EXPECT_EQ(stored_record(load("character", "kael.md").body), stored_record(kael));
}

// Strings full of characters that open a list, a map or a comment in YAML must be stored as plain
// strings and come back unchanged.
TEST_F(ProfilesApi, AwkwardValuesTheReaderOnceRefusedAreStoredAndReadBack) {
  json kael = create("character", "Kael").body;
  for (const std::string& role : {std::string(36, '['), std::string(40, '{') + "]]", std::string("# [not a comment")}) {
    kael["role"] = role;
    kael["motto"] = "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[";
    // kael keeps the version it got at creation through all three rounds, and each save is still
    // expected to succeed; below it is therefore compared without the version.
    auto saved = save(kael);
    ASSERT_EQ(saved.status, 200) << role << ": " << saved.detail();
    EXPECT_EQ(load("character", "kael.md").body, saved.body) << role;
    EXPECT_EQ(stored_record(saved.body), stored_record(kael)) << role;
  }
}

// service.post takes a JSON value and so cannot send broken text. The raw client posts the bytes
// as they are, with the authorization headers added by hand so that the answer is about the body.
TEST_F(ProfilesApi, BodiesThatAreNotRecordsNeverBringTheServiceDown) {
  auto client = service.raw_client();
  auto headers = service.auth_headers();
  for (const char* body : {"", "[]", "null", "{\"folder_path\": {\"a\": 1}}", "{\"profile\": [[[[[]]]]]}", "{bad json"}) {
    auto reply = client.Post("/api/profiles/save", headers, body, "application/json");
    // The result is false when no response arrived at all, for example after a dropped connection,
    // and reply-> must not be used then.
    ASSERT_TRUE(reply) << body;
    EXPECT_GE(reply->status, 400) << body;
    EXPECT_LT(reply->status, 500) << body;
  }
  EXPECT_EQ(list("lore").status, 200);
}

// The source has no type member and is taken as a character. Its text is parsed on the way in: "##
// Personality Traits" becomes the personality_traits section, and the paragraph under "# Full AI
// Summary" becomes full_ai_summary.
TEST_F(ProfilesApi, ImportCopiesAProfileFileIntoTheProject) {
  const fs::path source = service_home() / "elsewhere" / "sera.md";
  const std::string text =
      "---\nname: Sera Vell\nrole: mentor\n---\n\n## Personality Traits\n\n"
      "- Patient [core]: Waits out any storm.\n\n# Full AI Summary\n\nSera keeps the maps.\n";
  write_text(source, text);
  auto imported = service.post("/api/profiles/import", {{"folder_path", folder()}, {"source_path", source.string()}});
  ASSERT_EQ(imported.status, 200) << imported.detail();
  // The name in the front matter decides the new file name, not the name of the source, which was
  // sera.md.
  EXPECT_EQ(imported.body["filename"], "sera-vell.md");
  EXPECT_EQ(imported.body["name"], "Sera Vell");
  EXPECT_EQ(imported.body["full_ai_summary"], "Sera keeps the maps.");
  EXPECT_EQ(imported.body["sections"]["personality_traits"]["trait_blocks"][0]["trait"], "Patient");
  EXPECT_EQ(read_text(source), text);  // the original is untouched
  EXPECT_EQ(load("character", "sera-vell.md").body, imported.body);
  EXPECT_EQ(list("character").body.size(), 1u);

  // Importing it again keeps both.
  auto again = service.post("/api/profiles/import", {{"folder_path", folder()}, {"source_path", source.string()}});
  EXPECT_EQ(again.body["filename"], "sera-vell-2.md");
}

// Covers sources that exist but are unfit, one that is absent and one given by a relative path.
// harbor.md has readable front matter with a name, so its refusal rests on the type alone.
TEST_F(ProfilesApi, ImportRefusesWhatIsNotACharacterProfileAndWritesNothing) {
  const fs::path dir = service_home() / "elsewhere";
  write_text(dir / "notes.md", "# Chapter ideas\n\nNot a profile at all.\n");
  write_text(dir / "harbor.md", "---\nname: Harbor\ntype: location\n---\n");
  write_text(dir / "sera.txt", "---\nname: Sera\n---\n");
  // linked.md has the right extension but is a link to a .txt file, and folder.md is a directory;
  // an import that looked only at the name would let both through.
  fs::create_symlink(dir / "sera.txt", dir / "linked.md");
  fs::create_directories(dir / "folder.md");
  const auto before = disk();
  const struct {
    std::string source;
    int status;
    std::string detail;
  } cases[] = {
      {(dir / "notes.md").string(), 400, "is not a Tessaly profile"},
      {(dir / "harbor.md").string(), 400, "only character profiles"},
      {(dir / "sera.txt").string(), 400, "not a Markdown (.md) file"},
      {(dir / "folder.md").string(), 400, "not a Markdown (.md) file"},
      {(dir / "linked.md").string(), 400, "not a Markdown (.md) file"},
      {(dir / "missing.md").string(), 404, "no file"},
      {"elsewhere/notes.md", 400, "full path"},
  };
  for (const auto& c : cases) {
    auto reply = service.post("/api/profiles/import", {{"folder_path", folder()}, {"source_path", c.source}});
    EXPECT_EQ(reply.status, c.status) << c.source << ": " << reply.detail();
    EXPECT_NE(reply.detail().find(c.detail), std::string::npos) << reply.detail();
  }
  EXPECT_EQ(disk(), before);
}

// The character folder is replaced by a link to a folder outside the project that holds a profile.
// Since kael.md can be reached through the link, the answer must be 400, for the link itself, and
// not 404.
TEST_F(ProfilesApi, LinkedProfileFoldersNeverLeadOutOfTheProject) {
  const fs::path outside = service_home() / "outside";
  write_text(outside / "kael.md", "---\nname: Outside\n---\n");
  fs::remove_all(root / "profiles" / "character");
  fs::create_directory_symlink(outside, root / "profiles" / "character");
  EXPECT_EQ(load("character", "kael.md").status, 400);
  EXPECT_EQ(list("character").status, 400);
  EXPECT_EQ(remove("character", "kael.md").status, 400);
  EXPECT_TRUE(fs::exists(outside / "kael.md"));
}

// Passes the series folder as the last argument of the helpers, so the same routes work on a
// series instead of the book. The new character must be listed for the series and not for the
// book.
TEST_F(ProfilesApi, SeriesKeepProfilesOfTheirOwn) {
  auto series = service.post("/api/series/create", {{"folder_path", ""}, {"name", "The Ember Cycle"}});
  ASSERT_EQ(series.status, 200) << series.detail();
  const std::string series_path = series.body["root_path"];
  auto created = create("character", "Commander Dren", "antagonist", series_path);
  ASSERT_EQ(created.status, 200) << created.detail();
  EXPECT_TRUE(fs::is_regular_file(fs::path(series_path) / "profiles" / "character" / "commander-dren.md"));
  EXPECT_EQ(list("character", series_path).body.size(), 1u);
  EXPECT_EQ(list("character").body.size(), 0u);  // the book's own list is separate
  EXPECT_EQ(load("character", "commander-dren.md", series_path).body, created.body);
  // Asking a series for summaries gives 400 with the reason rather than an empty list.
  auto summaries = list("scene_summary", series_path);
  EXPECT_EQ(summaries.status, 400);
  EXPECT_NE(summaries.detail().find("series keeps no chapter or scene summaries"), std::string::npos);
}

}  // namespace
}  // namespace tessaly::testing
