// A chapter saved again and again while the backend is killed with SIGKILL at random moments:
// after every restart the chapter is one whole version (the last one the backend confirmed, or
// one sent after it), never torn or empty, every version its history lists is whole too, and
// no temporary file is left once the project opens.
//
// `make test` runs a few dozen kills; `make soak` runs thousands (TESSALY_CRASH_KILLS).
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <sstream>
#include <thread>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "core/atomic_file.hpp"
#include "documents/versions.hpp"
#include "support/backend_process.hpp"
#include "support/temp_home.hpp"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr int kDefaultKills = 30;
constexpr const char* kChapterFile = "01-the-long-night.md";

int kills_to_run() {
  const char* wanted = std::getenv("TESSALY_CRASH_KILLS");
  return wanted && std::atoi(wanted) > 0 ? std::atoi(wanted) : kDefaultKills;
}

/// Version `n` of the chapter: a few hundred kilobytes that name their version at both ends.
std::string version(int n) {
  std::string text = fmt::format("# The Long Night\n\nversion {}\n\n", n);
  for (int line = 0; line < 3000; ++line)
    text += fmt::format("Line {} of version {}: the watch changes and Mara counts the stars.\n",
                        line, n);
  return text + fmt::format("\nend of version {}\n", n);
}

/// The version a text is, or -1 when it is none of them whole.
int version_of(const std::string& text) {
  int n = -1;
  if (std::sscanf(text.c_str(), "# The Long Night\n\nversion %d", &n) != 1) return -1;
  return text == version(n) ? n : -1;
}

httplib::Client client_for(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_default_headers({{"Authorization", std::string("Bearer ") + BackendProcess::kToken}});
  client.set_connection_timeout(2, 0);
  client.set_read_timeout(10, 0);
  return client;
}

std::vector<std::string> temporary_files(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (core::is_temp_file_name(entry.path().filename().string()))
      found.push_back(entry.path().string());
  return found;
}

/// Every version the chapter's history lists is one whole version stored under its own hash.
/// The index is JSON lines; only its last line may be cut short by a kill.
void expect_whole_history(const fs::path& root, int kill) {
  std::istringstream index(
      read_text(root / ".tessaly/history/chapter" / (std::string(kChapterFile) + ".jsonl")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(index, line);) lines.push_back(line);
  for (size_t i = 0; i < lines.size(); ++i) {
    json entry = json::parse(lines[i], nullptr, false);
    if (entry.is_discarded() && i + 1 == lines.size()) break;
    ASSERT_TRUE(entry.is_object()) << "kill " << kill << ": line " << i << " is torn";
    const std::string name = entry["version"];
    const std::string text = read_text(root / ".tessaly/history/objects" / name);
    EXPECT_EQ(documents::content_version(text), name) << "kill " << kill;
    EXPECT_GE(version_of(text), 0) << "kill " << kill << ": a kept version is torn";
  }
}

TEST(CrashWhileSaving, TheChapterIsAlwaysOneWholeVersionAndNoTemporaryFileStays) {
  TempHome home;
  fs::path root;
  {
    BackendProcess backend(home.path());
    ASSERT_TRUE(backend.wait_until_ready(20s)) << backend.output();
    auto client = client_for(backend.port());
    auto created = client.Post("/api/projects/create", R"({"folder_path": "", "title": "Night"})",
                               "application/json");
    ASSERT_TRUE(created && created->status == 200);
    root = json::parse(created->body)["root_path"].get<std::string>();
    json save = {{"folder_path", root.string()}, {"filename", kChapterFile}, {"content", version(0)}};
    auto saved = client.Post("/api/documents/chapter", save.dump(), "application/json");
    ASSERT_TRUE(saved && saved->status == 200);
  }
  const fs::path chapter = root / "manuscript" / kChapterFile;

  std::mt19937 random(std::random_device{}());
  int confirmed = 0;  // the newest version the backend said it saved
  int next = 1;
  const int kills = kills_to_run();
  for (int kill = 0; kill < kills; ++kill) {
    BackendProcess backend(home.path());
    ASSERT_TRUE(backend.wait_until_ready(20s)) << backend.output();
    auto client = client_for(backend.port());
    auto opened = client.Post("/api/projects/open", json{{"folder_path", root.string()}}.dump(),
                              "application/json");
    ASSERT_TRUE(opened && opened->status == 200) << "kill " << kill;
    EXPECT_EQ(temporary_files(root), std::vector<std::string>{}) << "kill " << kill;

    std::atomic<bool> saving{true};
    std::atomic<int> acked{confirmed};
    std::thread saver([&, port = backend.port()] {
      auto saver_client = client_for(port);
      while (saving) {
        const int n = next++;
        json body = {
            {"folder_path", root.string()}, {"filename", kChapterFile}, {"content", version(n)}};
        auto reply = saver_client.Post("/api/documents/chapter", body.dump(), "application/json");
        if (!reply || reply->status != 200) break;  // the backend is gone
        acked = n;
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40'000));
    backend.kill_now();
    saving = false;
    saver.join();
    confirmed = acked;

    const std::string text = read_text(chapter);
    const int found = version_of(text);
    ASSERT_GE(found, 0) << "kill " << kill << ": the chapter is torn (" << text.size() << " bytes)";
    ASSERT_GE(found, confirmed) << "kill " << kill << ": a confirmed save was lost";
    ASSERT_LT(found, next) << "kill " << kill;
    expect_whole_history(root, kill);
    confirmed = found;
  }
  // Once more after the last kill: the project opens clean.
  BackendProcess backend(home.path());
  ASSERT_TRUE(backend.wait_until_ready(20s));
  auto client = client_for(backend.port());
  ASSERT_TRUE(client.Post("/api/projects/open", json{{"folder_path", root.string()}}.dump(),
                          "application/json"));
  EXPECT_EQ(temporary_files(root), std::vector<std::string>{});
  EXPECT_EQ(version_of(read_text(chapter)), confirmed);
}

}  // namespace
}  // namespace tessaly::testing
