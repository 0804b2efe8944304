#include "stale_backends.hpp"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tessaly::host {
namespace {

namespace fs = std::filesystem;

/// A stand-in for /proc: one folder per process with its `status` and `exe` link.
class FakeProc : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tessaly-fake-proc-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  void process(const std::string& pid, unsigned uid, const char* exe) {
    const fs::path dir = root_ / pid;
    fs::create_directories(dir);
    std::ofstream(dir / "status") << "Name:\tx\nUmask:\t0022\nUid:\t" << uid << "\t" << uid << "\t"
                                  << uid << "\t" << uid << "\n";
    if (exe) fs::create_symlink(exe, dir / "exe");
  }

  fs::path root_;
};

TEST_F(FakeProc, FindsOnlyThisUsersBackends) {
  process("100", 1000, "/home/a/tessaly/build/bin/tessaly-backend");
  process("101", 1001, "/home/b/tessaly-backend");                // another user
  process("102", 1000, "/home/a/old/tessaly-backend (deleted)");  // rebuilt while running
  process("103", 1000, "/usr/bin/tessaly-backend-old");
  process("104", 1000, "/usr/bin/python3");  // e.g. a script named tessaly-backend
  process("105", 1000, nullptr);             // kernel thread: no exe
  process("106", 1000, "/opt/tessaly/binaries/tessaly-backend");
  process("107", 1000, "/opt/tessaly/binaries/tessaly-backend");  // this very process
  process("self", 1000, "/opt/tessaly/binaries/tessaly-backend");
  fs::create_directories(root_ / "108");  // vanished while listed

  auto found = find_processes(root_, 1000, 107, backend_name);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<pid_t>{100, 102, 106}));
}

TEST_F(FakeProc, MissingProcFolderFindsNothing) {
  EXPECT_TRUE(find_processes(root_ / "absent", 1000, 1, backend_name).empty());
}

}  // namespace
}  // namespace tessaly::host
