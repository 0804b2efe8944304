#include "core/paths.hpp"

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "support/temp_home.hpp"

namespace tessaly::core {
namespace {

using tessaly::testing::TempHome;

TEST(ConfineFileName, AcceptsPlainNamesAndRefusesEverythingElse) {
  TempHome home;
  const auto folder = home.path() / "manuscript";
  std::filesystem::create_directories(folder);
  EXPECT_EQ(confine_file_name(folder, "01-start.md"), folder / "01-start.md");
  EXPECT_EQ(confine_file_name(folder, "not-yet-there.md"), folder / "not-yet-there.md");

  for (std::string bad : std::vector<std::string>{"../x.md", "..", ".", "", "/etc/passwd", "sub/x.md", "a\\b.md",
                          std::string("a\0b.md", 6)}) {
    try {
      confine_file_name(folder, bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const ApiError& e) {
      EXPECT_EQ(e.status(), 400) << bad;
    }
  }
}

TEST(ConfineFileName, RefusesASymlinkThatLeavesTheFolder) {
  TempHome home;
  const auto folder = home.path() / "project" / "manuscript";
  std::filesystem::create_directories(folder);
  tessaly::testing::write_text(home.path() / "secret.md", "outside");
  std::filesystem::create_symlink(home.path() / "secret.md", folder / "link.md");
  std::filesystem::create_directory_symlink(home.path(), folder / "up");
  EXPECT_THROW(confine_file_name(folder, "link.md"), ApiError);
  EXPECT_THROW(confine_relative(folder, "up/secret.md"), ApiError);
}

TEST(ConfineRelative, AllowsSubfoldersButNotEscapes) {
  TempHome home;
  const auto folder = home.path() / "project";
  std::filesystem::create_directories(folder / "notes");
  EXPECT_EQ(confine_relative(folder, "notes/outline.md"), folder / "notes/outline.md");
  for (std::string bad : {"notes/../../x", "/abs", "notes//x", "./x", "notes\\x"})
    EXPECT_THROW(confine_relative(folder, bad), ApiError) << bad;
}

TEST(ConfineAbsolute, ReturnsThePathInsideTheFolder) {
  TempHome home;
  const auto folder = home.path() / "project";
  std::filesystem::create_directories(folder / "manuscript");
  EXPECT_EQ(confine_absolute(folder, (folder / "manuscript/01.md").string()),
            std::filesystem::path("manuscript/01.md"));
  EXPECT_THROW(confine_absolute(folder, (home.path() / "other/01.md").string()), ApiError);
  EXPECT_THROW(confine_absolute(folder, (folder / "../project2/x.md").string()), ApiError);
  EXPECT_THROW(confine_absolute(folder, "manuscript/01.md"), ApiError);
}

TEST(Slugify, MakesSafeNames) {
  struct Case {
    const char* title;
    const char* slug;
  } cases[] = {
      {"The Ember Chronicles", "the-ember-chronicles"},
      {"  Chapter 1: Arrival!  ", "chapter-1-arrival"},
      {"../../etc/passwd", "etc-passwd"},
      {"Ébène", "Ébène"},
      {"???", "untitled"},
  };
  for (const auto& c : cases) EXPECT_EQ(slugify(c.title), c.slug) << c.title;
}

TEST(SafeFolderName, KeepsTitlesReadable) {
  EXPECT_EQ(safe_folder_name("The Ember: Book/One"), "The Ember Book One");
  EXPECT_EQ(safe_folder_name("..."), "Untitled");
  EXPECT_EQ(safe_folder_name(" .hidden "), "hidden");
}

TEST(UniqueChild, CountsUpPastExistingNames) {
  TempHome home;
  std::filesystem::create_directories(home.path() / "Book");
  std::filesystem::create_directories(home.path() / "Book 2");
  EXPECT_EQ(unique_child(home.path(), "Book"), home.path() / "Book 3");
  EXPECT_EQ(unique_child(home.path(), "Other"), home.path() / "Other");
}

}  // namespace
}  // namespace tessaly::core
