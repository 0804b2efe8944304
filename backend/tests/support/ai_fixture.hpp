#pragma once
// The whole service with a project on disk and its AI providers pointed at a fake provider.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fake_provider/fake_provider.hpp"
#include "support/test_service.hpp"

namespace tessaly::testing {

namespace fs = std::filesystem;

inline const std::string kOpenRouterKey = "sk-or-v1-test-SECRET-9876543210";

class AiApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = service.home().path() / "Books" / "Ember Road";
    write_project(json{{"id", "p1"},
                       {"title", "The Ember Road"},
                       {"genre", "Epic fantasy"},
                       {"tone", "Grim but hopeful"},
                       {"default_model", "fakeco/writer"}});
    write_text(root / "manuscript" / "01-the-gate.md",
               "# The Gate\n\nMara reaches the gate at dusk.\n");
    write_text(root / "manuscript" / "02-the-map.md",
               "# The Map\n\nMara steals the map from the archive because the guard sleeps.\n");
    write_text(root / "manuscript" / "03-the-road.md", "# The Road\n\nThey leave at dawn.\n");
    use_providers(false);
  }

  void write_project(const json& meta) { write_text(root / "project.json", meta.dump(2)); }

  /// A local provider "fakeco" with two models, OpenAI without a key, and OpenRouter: on the fake
  /// with a key when `openrouter` is true, else at its public address without one (so it is never
  /// called).
  void use_providers(bool openrouter, json extra = json::object()) {
    json providers = json::array({
        {{"id", "openrouter"},
         {"label", "OpenRouter"},
         {"base_url", openrouter ? fake.base_url() : "https://openrouter.ai/api/v1"}},
        {{"id", "fakeco"},
         {"label", "FakeCo"},
         {"base_url", fake.base_url()},
         {"models", {"writer", "editor"}}},
        {{"id", "openai"},
         {"label", "OpenAI"},
         {"base_url", "https://api.openai.com/v1"},
         {"models", {"gpt-4o"}}},
    });
    json patch = {{"providers", providers}};
    if (openrouter) patch["openrouter_api_key"] = kOpenRouterKey;
    patch.update(extra);
    auto reply = service.put("/api/settings", patch);
    ASSERT_EQ(reply.status, 200) << reply.detail();
  }

  std::string chapter_path(const std::string& filename) const {
    return (root / "manuscript" / filename).string();
  }

  Reply generate_chapter(const std::string& filename, json extra = json::object()) {
    json body = {{"chapter_path", chapter_path(filename)},
                 {"project_path", root.string()},
                 {"content_mode", "general"}};
    body.update(extra);
    return service.post("/api/ai/generate-chapter-summary", body);
  }

  Reply generate_scene(const std::string& scene_text, json extra = json::object()) {
    json body = {{"chapter_path", chapter_path("02-the-map.md")},
                 {"project_path", root.string()},
                 {"scene_text", scene_text},
                 {"scene_title", nullptr},
                 {"content_mode", "general"}};
    body.update(extra);
    return service.post("/api/ai/generate-scene-summary", body);
  }

  /// The content of the message with `role` in a received chat request.
  static std::string message(const ReceivedRequest& request, const std::string& role, int nth = 0) {
    for (const auto& m : request.body["messages"])
      if (m["role"] == role && nth-- == 0) return m["content"];
    return "";
  }

  FakeProvider fake;
  TestService service;
  fs::path root;
};

}  // namespace tessaly::testing
