#include "core/atomic_file.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_home.hpp"

namespace tessaly::core {
namespace {

using tessaly::testing::read_text;
using tessaly::testing::TempHome;

TEST(AtomicWrite, ReplacesTheFileAndCreatesFolders) {
  TempHome home;
  const auto target = home.path() / "a" / "b" / "file.md";
  write_file_atomic(target, "first");
  write_file_atomic(target, "second");
  EXPECT_EQ(read_text(target), "second");
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(target.parent_path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temp file is left behind";
}

TEST(AtomicWrite, KeepsTheRequestedMode) {
  TempHome home;
  const auto target = home.path() / "secret.json";
  write_file_atomic(target, "{}", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AtomicWrite, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
  TempHome home;
  const auto target = home.path() / "chapter.md";
  const std::string original(100000, 'o');
  write_file_atomic(target, original);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    testing::set_before_rename_hook([] { ::_exit(42); });  // the process dies mid-save
    write_file_atomic(target, std::string(200000, 'n'));
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 42);
  EXPECT_EQ(read_text(target), original);
}

TEST(ReadAndRemove, ReportMissingFiles) {
  TempHome home;
  EXPECT_FALSE(read_file(home.path() / "missing.md").has_value());
  EXPECT_FALSE(remove_file(home.path() / "missing.md"));
  write_file_atomic(home.path() / "x.md", "x");
  EXPECT_TRUE(remove_file(home.path() / "x.md"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "x.md"));
}

}  // namespace
}  // namespace tessaly::core
