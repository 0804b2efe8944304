// Profile saves beside other writers: a save names the version of the file it was read at and is
// refused while another program's text is on disk; a new name moves the file, never over another
// profile's file.
#include "profiles_fixture.hpp"

namespace tessaly::testing {
namespace {

// Each test plays the author's window with `save_on` and the other program by writing or removing
// the file directly, then compares replies with what is on disk.
class ProfileSaves : public ProfilesApi {
 protected:
  // A null `base_version` leaves the member out of the request, which is how a caller that knows
  // no versions looks. The file name comes from the profile itself, so after a change of name it
  // still points at the old file until the reply's profile is used.
  Reply save_on(const json& profile, const json& base_version) {
    json body = {{"folder_path", folder()}, {"filename", profile["filename"]}, {"profile", profile}};
    if (!base_version.is_null()) body["base_version"] = base_version;
    return service.post("/api/profiles/save", body);
  }
  // Changes the first occurrence only. If `from` is missing, the test is marked as failed and the
  // text comes back unchanged, because `replace` at `npos` would throw.
  static std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  }
};

TEST_F(ProfileSaves, ASaveOnTheVersionOnDiskGoesThroughAndAChangedFileIsNeverWrittenOver) {
  json kael = create("character", "Kael").body;
  ASSERT_TRUE(kael["version"].is_string()) << kael;
  kael["role"] = "scout";
  auto first = save_on(kael, kael["version"]);
  ASSERT_EQ(first.status, 200) << first.detail();
  // A save that changes the text gives a new version, and the next line checks that loading the
  // file reports the same one. A caller can therefore go on saving from the reply without loading
  // again.
  EXPECT_NE(first.body["version"], kael["version"]);
  EXPECT_EQ(load("character", "kael.md").body["version"], first.body["version"]);

  // Another program (or a second window) writes the file.
  const fs::path file = profile_file("character", "kael.md");
  // Made from the real file with one word changed, so it is still a readable profile and differs
  // from the last save only in the role.
  const std::string theirs = replaced(read_text(file), "scout", "spy");
  write_text(file, theirs);
  json mine = first.body;
  mine["role"] = "soldier";
  auto refused = save_on(mine, first.body["version"]);
  ASSERT_EQ(refused.status, 409) << refused.body;
  EXPECT_NE(refused.detail().find("changed on disk"), std::string::npos) << refused.detail();
  // The refusal carries what is needed to choose between the two: the text on disk, its version,
  // and the caller's own text in `mine`. The version is what a second save must name to go
  // through.
  EXPECT_EQ(refused.body["content"], theirs);
  EXPECT_EQ(refused.body["version"], load("character", "kael.md").body["version"]);
  EXPECT_NE(refused.body["mine"].get<std::string>().find("soldier"), std::string::npos);
  EXPECT_EQ(read_text(file), theirs);

  // "Keep mine": the save is based on the version now on disk.
  auto kept = save_on(mine, refused.body["version"]);
  ASSERT_EQ(kept.status, 200) << kept.detail();
  EXPECT_EQ(kept.body["role"], "soldier");
  // The version belongs to the reply, never to the file.
  EXPECT_EQ(read_text(file).find(kept.body["version"].get<std::string>()), std::string::npos);
  // Looks for the member's name as well as its value, so it could not slip into the front matter
  // as a further record member either.
  EXPECT_EQ(read_text(file).find("version"), std::string::npos);

  // A save without a version (an older caller) writes as it always did; the record's own
  // `version` member is not taken for one.
  write_text(file, theirs);
  mine["role"] = "captain";
  auto plain = save_on(mine, nullptr);
  ASSERT_EQ(plain.status, 200) << plain.detail();
  EXPECT_EQ(load("character", "kael.md").body["role"], "captain");
}

// A removed file is a conflict too, not a reason to create it again silently. Null for both
// content and version tells the caller that there is no other text to compare with.
TEST_F(ProfileSaves, AFileGoneFromDiskIsRefusedWithNothingToShow) {
  json kael = create("character", "Kael").body;
  fs::remove(profile_file("character", "kael.md"));
  auto refused = save_on(kael, kael["version"]);
  ASSERT_EQ(refused.status, 409) << refused.body;
  EXPECT_TRUE(refused.body["content"].is_null());
  EXPECT_TRUE(refused.body["version"].is_null());
  EXPECT_FALSE(fs::exists(profile_file("character", "kael.md")));
  EXPECT_EQ(save_on(kael, nullptr).status, 200);  // "Keep mine" writes it again

  const std::string before = read_text(profile_file("character", "kael.md"));
  // A version of the wrong type is refused rather than treated as absent, which would turn the
  // check off and write over the file. Null is not in the list because `save_on` leaves it out of
  // the request.
  for (const json& odd : {json(42), json::array({"v"}), json{{"v", 1}}})
    EXPECT_EQ(save_on(kael, odd).status, 422) << odd;
  EXPECT_EQ(read_text(profile_file("character", "kael.md")), before);
}

// Summaries lie outside the profiles folder, so the version has to follow the summary file. The
// chapter is created first, and the scene's file name includes the folder of that chapter.
TEST_F(ProfileSaves, SummaryProfilesAreVersionedByTheirSummaryFiles) {
  create_chapter("The Gate");
  ASSERT_EQ(create("chapter_summary", "The Gate").status, 200);
  ASSERT_EQ(create("scene_summary", "Arrival").status, 200);
  struct Case {
    std::string type, filename;
    fs::path file;
  };
  const Case cases[] = {
      {"chapter_summary", "01-the-gate.md", root / "summaries" / "chapters" / "01-the-gate.md"},
      {"scene_summary", "01-the-gate/01.md", root / "summaries" / "scenes" / "01-the-gate" / "01.md"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.type);
    json profile = load(each.type, each.filename).body;
    ASSERT_TRUE(profile["version"].is_string()) << profile;
    profile["sections"]["notes"]["content"] = "Mine.";
    auto saved = save_on(profile, profile["version"]);
    ASSERT_EQ(saved.status, 200) << saved.detail();

    // Appended directly to the file, behind the service's back, so the version in `saved` no
    // longer matches the disk.
    write_text(each.file, read_text(each.file) + "Theirs.\n");
    // Starts from the reply of the last save, so the only thing out of date is the text the other
    // program added.
    json next = saved.body;
    next["sections"]["notes"]["content"] = "Mine again.";
    auto refused = save_on(next, saved.body["version"]);
    ASSERT_EQ(refused.status, 409) << refused.body;
    EXPECT_NE(refused.body["content"].get<std::string>().find("Theirs."), std::string::npos);
    EXPECT_NE(refused.body["mine"].get<std::string>().find("Mine again."), std::string::npos);
    EXPECT_NE(read_text(each.file).find("Theirs."), std::string::npos);
    // Naming the version from the refusal lets the same profile through, as it does for character
    // files.
    EXPECT_EQ(save_on(next, refused.body["version"]).status, 200);
  }
}

// The request still names kael.md and only the name inside the profile is new. The service picks
// the new file name, and the caller has to go on with the one in the reply.
TEST_F(ProfileSaves, ANewNameMovesTheFileToItsSlug) {
  json kael = create("character", "Kael").body;
  kael["name"] = "Sera Vale";
  kael["role"] = "scout";
  auto saved = save_on(kael, kael["version"]);
  ASSERT_EQ(saved.status, 200) << saved.detail();
  EXPECT_EQ(saved.body["filename"], "sera-vale.md");
  EXPECT_FALSE(fs::exists(profile_file("character", "kael.md")));
  EXPECT_EQ(load("character", "sera-vale.md").body["role"], "scout");
  EXPECT_EQ(load("character", "sera-vale.md").body["version"], saved.body["version"]);
  auto listed = list("character").body;
  // One entry, not two: the profile was moved, not copied.
  ASSERT_EQ(listed.size(), 1u) << listed;
  EXPECT_EQ(listed[0]["filename"], "sera-vale.md");

  // A name of the same slug, or an unchanged name on a file named by hand, keeps the file.
  json sera = saved.body;
  // Other capitals and a doubled blank still give the slug "sera-vale", so there is nothing to
  // move.
  sera["name"] = "SERA  vale";
  EXPECT_EQ(save_on(sera, sera["version"]).body["filename"], "sera-vale.md");
  // The slug of this name would differ from "villain". Since the save changes only the role, the
  // name is the same as on disk and the author's own file name stays.
  write_text(profile_file("character", "villain.md"), "---\nname: \"Dren\"\n---\n");
  json dren = load("character", "villain.md").body;
  dren["role"] = "commander";
  EXPECT_EQ(save_on(dren, dren["version"]).body["filename"], "villain.md");
}

// The version sent is the current one, so the refusal comes from the taken file name and not from
// an outdated text. Both files must be unchanged afterwards: a move that had started by removing
// the old file would lose Kael.
TEST_F(ProfileSaves, ARenameNeverTakesAnotherProfilesFile) {
  json kael = create("character", "Kael").body;
  ASSERT_EQ(create("character", "Sera").status, 200);
  const std::string sera_before = read_text(profile_file("character", "sera.md"));
  const std::string kael_before = read_text(profile_file("character", "kael.md"));
  kael["name"] = "Sera";
  auto refused = save_on(kael, kael["version"]);
  ASSERT_EQ(refused.status, 409) << refused.body;
  // The message names the file that is in the way, so the author can tell which profile holds the
  // name.
  EXPECT_NE(refused.detail().find("sera.md"), std::string::npos) << refused.detail();
  EXPECT_EQ(read_text(profile_file("character", "sera.md")), sera_before);
  EXPECT_EQ(read_text(profile_file("character", "kael.md")), kael_before);
}

}  // namespace
}  // namespace tessaly::testing
