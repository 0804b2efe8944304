#pragma once
// A service with one fresh project, and a way to see whether a request changed anything on disk.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "support/test_service.hpp"

namespace tessaly::testing {

namespace fs = std::filesystem;

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto reply = service.post("/api/projects/create",
                              {{"folder_path", ""}, {"title", "Book"}, {"story_type", "novel"}});
    ASSERT_EQ(reply.status, 200) << reply.detail();
    root = reply.body["root_path"].get<std::string>();
  }

  fs::path manuscript() const { return root / "manuscript"; }

  json create_chapter(const std::string& title) {
    auto reply = service.post("/api/documents/create-chapter",
                              {{"folder_path", root.string()}, {"title", title}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body;
  }

  /// Every file under the service's HOME with its content (symlinks by their target).
  std::map<std::string, std::string> disk() const {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(service_home());
         it != fs::recursive_directory_iterator(); ++it) {
      const auto rel = fs::relative(it->path(), service_home()).string();
      if (it->is_symlink()) {
        files[rel] = "-> " + fs::read_symlink(it->path()).string();
        it.disable_recursion_pending();
      } else if (it->is_regular_file()) {
        files[rel] = read_text(it->path());
      } else {
        files[rel + "/"] = "";
      }
    }
    return files;
  }

  fs::path service_home() const { return service.home().path(); }

  TestService service;
  fs::path root;
};

}  // namespace tessaly::testing
