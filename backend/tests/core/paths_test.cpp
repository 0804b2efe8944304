/*
 * Checks how names and paths from requests become places in a project folder, and which of them
 * are refused. The confining functions run on real folders, links and FIFOs in a TempHome, and
 * refusal_status turns a thrown ApiError into a number to compare. A bad name from a request must
 * give 400, while a place outside the layout that the code itself asks for must raise
 * std::logic_error. The last tests cover how titles become slugs, folder names and names not yet
 * taken.
 */
#include "core/paths.hpp"

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "support/temp_home.hpp"

namespace tessaly::core {
namespace {

using tessaly::testing::TempHome;

namespace fs = std::filesystem;

// Gives 0 when nothing was thrown, so a call that wrongly succeeds fails the comparison with 400.
// A std::logic_error isn't caught here, which keeps it apart from a refused request.
int refusal_status(const std::function<void()>& call) {
  try {
    call();
  } catch (const ApiError& e) {
    return e.status();
  }
  return 0;
}

TEST(ConfineIn, AcceptsPlainNamesAndRefusesEverythingElse) {
  TempHome home;
  const auto root = home.path() / "project";
  fs::create_directories(root / "manuscript");
  EXPECT_EQ(confine_in(root, "manuscript", "01-start.md"), root / "manuscript" / "01-start.md");
  // The file need not exist, since the path may be wanted for a first save.
  EXPECT_EQ(confine_in(root, "manuscript", "not-yet-there.md"),
            root / "manuscript" / "not-yet-there.md");
  EXPECT_EQ(confine_in(root, "summaries/scenes", "01-start", Entry::kFolder),
            root / "summaries" / "scenes" / "01-start");  // missing folders are made on write

  // The embedded NUL needs the explicit length 6 (a, NUL, b, ., m, d), because a C string would
  // stop after "a". The last name is 300 + 3 = 303 bytes, past the 255 a file name may have.
  for (std::string bad :
       std::vector<std::string>{"../x.md", "..", ".", "", "/etc/passwd", "sub/x.md", "a\\b.md",
                                std::string("a\0b.md", 6), std::string(300, 'x') + ".md"}) {
    EXPECT_EQ(refusal_status([&] { confine_in(root, "manuscript", bad); }), 400) << bad;
  }
}

TEST(ConfineIn, RefusesLinksFoldersFifosAndLinkedSubFolders) {
  TempHome home;
  const auto root = home.path() / "project";
  const auto outside = home.path() / "outside";
  fs::create_directories(root / "manuscript" / "folder.md");
  fs::create_directories(outside / "scenes");
  // The files behind the links really exist, so a refusal can't come from a missing target; it has
  // to come from the link itself.
  tessaly::testing::write_text(outside / "secret.md", "outside");
  fs::create_symlink(outside / "secret.md", root / "manuscript" / "link.md");
  ASSERT_EQ(::mkfifo((root / "manuscript" / "fifo.md").c_str(), 0600), 0);
  fs::create_directories(root / "summaries");
  fs::create_directory_symlink(outside / "scenes", root / "summaries" / "scenes");
  fs::create_directory_symlink(outside, root / "notes");

  struct Case {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"a link to a file", [&] { confine_in(root, "manuscript", "link.md"); }},
      {"a folder named like a file", [&] { confine_in(root, "manuscript", "folder.md"); }},
      {"a FIFO", [&] { confine_in(root, "manuscript", "fifo.md"); }},
      {"a file where a folder should be",
       [&] { confine_in(root, "manuscript", "fifo.md", Entry::kFolder); }},
      {"a linked folder on the way",
       [&] { confine_in(root, "summaries/scenes", "01", Entry::kFolder); }},
      {"a linked folder itself", [&] { project_folder(root, "notes"); }},
      {"a file in a linked folder", [&] { confine_in(root, "notes", "secret.md"); }},
  };
  // The kinds of entry are told apart on disk: the same FIFO is refused both as a file and as a
  // folder, and a link is refused as the last part of a path as well as on the way to it.
  for (const auto& c : cases) EXPECT_EQ(refusal_status(c.call), 400) << c.name;
}

TEST(ProjectLayout, OnlyListedPlacesAreHandedOut) {
  TempHome home;
  // This folder is never created, so the answers below come from the layout and not from what is
  // on disk.
  const auto root = home.path() / "project";
  // Places the layout lists, at any depth below a listed folder.
  EXPECT_EQ(project_folder(root, ".tessaly/history/chapter"), root / ".tessaly/history/chapter");
  EXPECT_EQ(confine_in(root, "", "project.json"), root / "project.json");
  EXPECT_EQ(confine_relative(root, "pipeline/bible/concept.md"), root / "pipeline/bible/concept.md");
  // A place the code invents is the code's fault; one a request names is the request's.
  EXPECT_THROW(project_folder(root, "scratch"), std::logic_error);
  EXPECT_THROW(confine_in(root, "", "notes.txt"), std::logic_error);
  // Joining an absolute path with operator/ drops the left side, so root / "/etc" would be "/etc"
  // itself.
  EXPECT_THROW(project_folder(root, "/etc"), std::logic_error);
  // "project.json/x" starts with a listed place, but that place is a file, so nothing may lie
  // below it.
  for (const char* relpath : {"scratch/x.md", "notes.txt", "project.json/x"})
    EXPECT_EQ(refusal_status([&] { confine_relative(root, relpath); }), 400) << relpath;
}

TEST(NameIn, ReturnsTheNameOfAPathDirectlyInTheFolder) {
  TempHome home;
  const auto root = home.path() / "project";
  fs::create_directories(root / "manuscript" / "sub");
  // Takes the full path as text and gives back its last part; 01.md was never written, so the file
  // need not exist.
  EXPECT_EQ(name_in(root, "manuscript", (root / "manuscript/01.md").string()), "01.md");
  // "manuscript/../project.json" starts with the right folder as text but leads out of it, so
  // comparing prefixes alone would let it through. A file one folder deeper, a relative path and
  // the folder itself are refused as well.
  for (const std::string& bad :
       {(home.path() / "other/01.md").string(), (root / "../project2/x.md").string(),
        (root / "manuscript/../project.json").string(), (root / "manuscript/sub/x.md").string(),
        std::string("manuscript/01.md"), (root / "manuscript").string()})
    EXPECT_EQ(refusal_status([&] { name_in(root, "manuscript", bad); }), 400) << bad;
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
  // ": " shrinks to one space and "/" becomes a space, while capitals stay, unlike in a slug.
  EXPECT_EQ(safe_folder_name("The Ember: Book/One"), "The Ember Book One");
  EXPECT_EQ(safe_folder_name("..."), "Untitled");
  // The leading dot goes along with the outer spaces, so the title doesn't make a hidden folder.
  EXPECT_EQ(safe_folder_name(" .hidden "), "hidden");
}

TEST(UniqueChild, CountsUpPastExistingNames) {
  TempHome home;
  std::filesystem::create_directories(home.path() / "Book");
  std::filesystem::create_directories(home.path() / "Book 2");
  // "Book" and "Book 2" are taken, so the count, which starts at 2, ends at 3. A free name comes
  // back without a number.
  EXPECT_EQ(unique_child(home.path(), "Book"), home.path() / "Book 3");
  EXPECT_EQ(unique_child(home.path(), "Other"), home.path() / "Other");
}

}  // namespace
}  // namespace tessaly::core
