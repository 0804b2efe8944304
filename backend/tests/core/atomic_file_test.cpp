/*
 * Saves, reads, removes and sweeps real files inside a TempHome that each test builds for itself,
 * so no test sees another's files. Most tests go through write_file_atomic first and then look at
 * the disk with stat(), a directory listing or read_text. One forks a child that dies in the
 * middle of a save, and the parent judges what is left. The error table needs no disk, as it hands
 * errno values straight to file_error.
 */
#include "core/atomic_file.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/file_errors.hpp"
#include "support/temp_home.hpp"

namespace tessaly::core {
namespace {

using tessaly::testing::read_text;
using tessaly::testing::TempHome;

// The folders a/b don't exist at first, so the first write has to make them; the second finds both
// folders and file in place and has to replace the content.
TEST(AtomicWrite, ReplacesTheFileAndCreatesFolders) {
  TempHome home;
  const auto target = home.path() / "a" / "b" / "file.md";
  write_file_atomic(target, "first");
  write_file_atomic(target, "second");
  EXPECT_EQ(read_text(target), "second");
  // Counts whatever lies beside the target: a temp file left in that folder would make the count 2
  // or more.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(target.parent_path()))
    ++entries;
  EXPECT_EQ(entries, 1u) << "no temp file is left behind";
}

TEST(AtomicWrite, KeepsTheRequestedMode) {
  TempHome home;
  const auto target = home.path() / "secret.json";
  write_file_atomic(target, "{}",
                    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // st_mode also carries the file type, so a regular file reads 0100600; the mask keeps just the
  // permission bits, 0600.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicWrite, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
  TempHome home;
  const auto target = home.path() / "chapter.md";
  // Old and new text differ in both letter and length, so a torn or mixed file can't pass for the
  // original.
  const std::string original(100000, 'o');
  write_file_atomic(target, original);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The hook is set after fork(), so it exists only in the child's copy of memory. _exit() runs
    // no destructors or exit handlers: as in a real crash nothing gets tidied up, and the child
    // doesn't delete the TempHome the parent still needs.
    testing::set_before_rename_hook([] { ::_exit(42); });  // the process dies mid-save
    write_file_atomic(target, std::string(200000, 'n'));
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // 42 proves the save got as far as the hook. A 0 would mean the write ran to its end without
  // calling it, and the check below would then say nothing about a crash.
  ASSERT_EQ(WEXITSTATUS(status), 42);
  EXPECT_EQ(read_text(target), original);
}

TEST(AtomicWrite, KeepsThePermissionBitsOfTheFileItReplaces) {
  TempHome home;
  const auto target = home.path() / "chapter.md";
  write_file_atomic(target, "first");
  // chmod() ignores the umask, so the file has exactly 0640. The next write names no mode, which
  // means those bits can only come from the file being replaced.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  write_file_atomic(target, "second");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(read_text(target), "second");
}

TEST(AtomicWrite, AnyNameTheFileSystemTakesCanBeSavedAndTooLongIsA400) {
  TempHome home;
  // A temp name made by lengthening the target's own name would pass the limit here, so this also
  // holds the temp name to a length of its own.
  const auto longest = home.path() / (std::string(252, 'x') + ".md");  // 255 bytes: the limit
  write_file_atomic(longest, "text");
  EXPECT_EQ(read_text(longest), "text");
  try {
    // 256 + 3 = 259 bytes, which the file system refuses with ENAMETOOLONG; the caller must see
    // that as a bad request, not as a server error.
    write_file_atomic(home.path() / (std::string(256, 'x') + ".md"), "text");
    ADD_FAILURE() << "a name past the limit was written";
  } catch (const ApiError& e) {
    EXPECT_EQ(e.status(), 400);
    EXPECT_NE(std::string(e.detail()).find("too long"), std::string::npos) << e.detail();
  }
}

TEST(FileErrors, NameTheCauseAndTheFile) {
  const std::filesystem::path file = "/books/Ember/manuscript/01-the-gate.md";
  struct Case {
    int error;
    int status;
    const char* cause;
  } cases[] = {
      {ENOSPC, 507, "the disk is full"}, {EDQUOT, 507, "the disk is full"},
      {EROFS, 403, "read-only"},         {EACCES, 403, "permission denied"},
      {EPERM, 403, "permission denied"}, {ENAMETOOLONG, 400, "too long"},
      {EIO, 500, "Input/output error"},
  };
  // The path need not exist, since file_error only builds the error. EIO shows a code whose cause
  // is worded as the C library words it.
  for (const auto& c : cases) {
    ApiError e = file_error(c.error, file, FileAction::kSave);
    EXPECT_EQ(e.status(), c.status) << c.cause;
    const std::string detail = e.detail();
    EXPECT_NE(detail.find(c.cause), std::string::npos) << detail;
    EXPECT_NE(detail.find("Could not save " + file.string()), std::string::npos) << detail;
  }
}

TEST(ReadFile, NeverWaitsOnAFifoNorReadsAFolder) {
  TempHome home;
  const auto fifo = home.path() / "fifo.md";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a folder for reading succeeds on Linux and only read() fails, so a successful open
  // doesn't yet prove there is a file to read.
  std::filesystem::create_directories(home.path() / "folder.md");
  for (const auto& path : {fifo, home.path() / "folder.md"}) {
    try {
      read_file(path);  // a FIFO without a writer would block a plain open() for ever
      ADD_FAILURE() << path;
    } catch (const ApiError& e) {
      EXPECT_EQ(e.status(), 400) << path;
    }
  }
}

TEST(SweepTempFiles, RemovesWhatACrashLeftAndNothingElse) {
  TempHome home;
  const auto root = home.path() / "project";
  tessaly::testing::write_text(root / "manuscript" / ".tessaly-0123456789ab.tmp", "torn");
  tessaly::testing::write_text(root / "manuscript" / "01-one.md", "kept");
  // Three folders below the root (summaries, scenes, 01-one), the deepest place that the sweep
  // with depth 3 has to reach.
  tessaly::testing::write_text(
      root / "summaries" / "scenes" / "01-one" / ".tessaly-ab0123456789.tmp", "x");
  tessaly::testing::write_text(root / ".secrets.json.tmp-0123456789abcdef", "key");
  // Near misses that must survive: this one has letters other than hex digits where the random
  // part belongs, and the next lacks the leading dot.
  tessaly::testing::write_text(root / ".tessaly-notmine.tmp", "kept");
  tessaly::testing::write_text(root / "notes.tmp-0123456789abcdef", "kept");
  EXPECT_TRUE(is_temp_file_name(".tessaly-0123456789ab.tmp"));
  EXPECT_FALSE(is_temp_file_name(".tessaly-0123456789ab.tmp.md"));

  sweep_temp_files(root, 3);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) left.push_back(std::filesystem::relative(entry.path(), root));
  // Directory iteration has no fixed order, so the list is sorted before it is compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".tessaly-notmine.tmp", "manuscript/01-one.md",
                                            "notes.tmp-0123456789abcdef"}));
}

TEST(ReadAndRemove, ReportMissingFiles) {
  TempHome home;
  // A missing file is an ordinary answer, an empty optional or false, and not an ApiError as for a
  // FIFO or a folder.
  EXPECT_FALSE(read_file(home.path() / "missing.md").has_value());
  EXPECT_FALSE(remove_file(home.path() / "missing.md"));
  write_file_atomic(home.path() / "x.md", "x");
  EXPECT_TRUE(remove_file(home.path() / "x.md"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "x.md"));
}

}  // namespace
}  // namespace tessaly::core
