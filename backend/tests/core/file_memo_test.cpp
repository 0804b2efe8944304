#include "core/file_memo.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "core/atomic_file.hpp"
#include "support/temp_home.hpp"

namespace tessaly::core {
namespace {

using tessaly::testing::TempHome;

/// A memo of file lengths that counts how often it read a file.
struct CountingMemo {
  FileMemo<size_t> memo;
  int reads = 0;
  size_t length(const std::filesystem::path& path) {
    return memo.get(path, [this](const std::filesystem::path& file) {
      ++reads;
      return read_file(file).value_or("").size();
    });
  }
};

void set_modified(const std::filesystem::path& path, long seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileMemo, ReadsAFileAgainOnlyOnceItChanged) {
  TempHome home;
  const auto path = home.path() / "chapter.md";
  write_file_atomic(path, "four");
  CountingMemo memo;
  EXPECT_EQ(memo.length(path), 4u);
  EXPECT_EQ(memo.length(path), 4u);
  EXPECT_EQ(memo.reads, 1) << "an unchanged file is not read again";

  write_file_atomic(path, "five!");  // a save replaces the file
  EXPECT_EQ(memo.length(path), 5u);
  EXPECT_EQ(memo.reads, 2);

  // Another program rewrites it in place with as many bytes, even giving back the old time.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "FIVE?";
  set_modified(path, before.st_mtim.tv_sec);
  memo.length(path);
  EXPECT_EQ(memo.reads, 3) << "a file rewritten in place is read again";

  const auto other = home.path() / "other.md";
  write_file_atomic(other, "ab");
  EXPECT_EQ(memo.length(other), 2u);
  EXPECT_EQ(memo.reads, 4) << "each path is kept on its own";
}

TEST(FileMemo, AMissingFileIsWorkedOutEachTime) {
  TempHome home;
  CountingMemo memo;
  EXPECT_EQ(memo.length(home.path() / "gone.md"), 0u);
  EXPECT_EQ(memo.length(home.path() / "gone.md"), 0u);
  EXPECT_EQ(memo.reads, 2);
}

}  // namespace
}  // namespace tessaly::core
