// The calls other domains make: what a book can draw on (its own profiles, then its series'),
// loading what was listed, and the text a prompt may carry.
#include <tuple>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "profiles/profile_service.hpp"
#include "profiles_fixture.hpp"

namespace tessaly::testing {
namespace {

using profiles::ProfileRef;

// Runs each test on a book inside a series: `root` is the book and `series_root` the series around
// it, and each can hold profiles of its own.
class ProfileService : public ProfilesApi {
 protected:
  // The series comes first because the book is created by its path. `root` is then pointed at the
  // new book, so the tests below list profiles from inside the series.
  void SetUp() override {
    auto series =
        service.post("/api/series/create", {{"folder_path", ""}, {"name", "The Ember Cycle"}});
    ASSERT_EQ(series.status, 200) << series.detail();
    series_root = series.body["root_path"].get<std::string>();
    auto book = service.post(
        "/api/projects/create-in-series",
        {{"series_path", series_root.string()}, {"title", "Ashes"}, {"story_type", "novel"}});
    ASSERT_EQ(book.status, 200) << book.detail();
    root = book.body["root_path"].get<std::string>();
  }

  /// "type/name" (with " (series)" for the series' own) for each listed profile, in order.
  static std::vector<std::string> names(const std::vector<ProfileRef>& refs) {
    std::vector<std::string> out;
    for (const auto& ref : refs)
      out.push_back(ref.type + "/" + ref.name + (ref.from_series ? " (series)" : ""));
    return out;
  }

  fs::path series_root;
};

TEST_F(ProfileService, ListsTheBooksProfilesThenTheSeriesInNameOrder) {
  // Created out of order on purpose, so the expected list cannot come from the order of creation.
  // Commander Dren would sort before Kael by name but is expected after the book's own profiles,
  // which shows that the series is listed as a second group.
  for (const auto& [type, name, in] : std::vector<std::tuple<std::string, std::string, fs::path>>{
           {"character", "sera", root},
           {"lore", "The Ember Oath", root},
           {"character", "Kael", root},
           {"location", "Harbor", root},
           {"character", "Commander Dren", series_root},
           {"relationship", "Kael & Sera", series_root}})
    ASSERT_EQ(create(type, name, "", in.string()).status, 200) << name;
  // A file that cannot be read must not make the whole listing fail. The author's list shows it
  // with its error, while the listing for other domains leaves it out, as the names below confirm.
  write_text(profile_file("character", "broken.md"), "---\nname: [unclosed\n---\n");
  ASSERT_TRUE(list("character").body[0].contains("error"));  // the author's list shows it

  EXPECT_EQ(names(profiles::list_project_profiles(root)),
            (std::vector<std::string>{"character/Kael", "character/sera", "location/Harbor",
                                      "lore/The Ember Oath", "character/Commander Dren (series)",
                                      "relationship/Kael & Sera (series)"}));
  // Filtering by type keeps the same grouping: the book's characters first, then those of the
  // series.
  EXPECT_EQ(names(profiles::list_project_profiles(root, "character")),
            (std::vector<std::string>{"character/Kael", "character/sera",
                                      "character/Commander Dren (series)"}));

  fs::remove(series_root / "series.json");  // no longer a series: the book keeps its own
  EXPECT_EQ(names(profiles::list_project_profiles(root, "character")),
            (std::vector<std::string>{"character/Kael", "character/sera"}));
}

// The profile is saved in the series but listed through the book, so the listed reference must
// lead back to the series folder for `load_profile` to find it.
TEST_F(ProfileService, LoadsWhatItListedAndGivesAPromptNoHiddenTrait) {
  auto created = create("character", "Kael", "lead", series_root.string());
  ASSERT_EQ(created.status, 200) << created.detail();
  json kael = created.body;
  kael["sections"]["motivations"]["trait_blocks"] = {
      {{"id", "a"}, {"trait", "Loyal"}, {"description", "Stands by Sera."}, {"importance", "core"}},
      {{"id", "h"},
       {"trait", "Heir"},
       {"description", "SECRET: the Ember King."},
       {"importance", "hidden"}}};
  ASSERT_EQ(save(kael, series_root.string()).status, 200);

  const auto refs = profiles::list_project_profiles(root, "character");
  ASSERT_EQ(refs.size(), 1u);
  const profiles::ProfileRecord record = profiles::load_profile(refs[0]);
  // Both ways of loading must give the same JSON, so other domains see the same record as the
  // author's own window.
  EXPECT_EQ(profiles::to_json(record), load("character", "kael.md", series_root.string()).body);

  const std::string text = profiles::profile_context_text(record);
  EXPECT_NE(text.find("- Loyal [core]: Stands by Sera."), std::string::npos) << text;
  EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
  // The name of a hidden trait can give away as much as its description, so both are checked.
  EXPECT_EQ(text.find("Heir"), std::string::npos) << text;

  // The reference in `refs` now points at a file that is gone. Loading it has to fail with a 404
  // that the caller can handle, not return an empty record.
  fs::remove(series_root / "profiles" / "character" / "kael.md");
  try {
    profiles::load_profile(refs[0]);
    ADD_FAILURE() << "a profile removed since it was listed loaded";
  } catch (const core::ApiError& error) {
    EXPECT_EQ(error.status(), 404);
  }
}

}  // namespace
}  // namespace tessaly::testing
