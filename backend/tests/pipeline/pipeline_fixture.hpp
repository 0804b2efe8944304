#pragma once
// The whole service with a project whose pipeline models run on the fake provider, and scripted
// model answers for every phase.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "fake_provider/fake_provider.hpp"
#include "support/test_service.hpp"

namespace tessaly::testing {

namespace fs = std::filesystem;

/// `words` words of prose for a chapter, in sentences of ten words a line
/// ("Sentence 3 of chapter 2 keeps the harbour lamp burning.").
inline std::string prose(int unit, int words) {
  std::string out;
  for (int i = 1; i <= words / 10; ++i)
    out += fmt::format("Sentence {} of chapter {} keeps the harbour lamp burning.\n", i, unit);
  return out;
}

struct ScriptedFinding {
  std::string quote;
  std::string severity = "blocking";
};

class PipelineTest : public ::testing::Test {
 protected:
  static constexpr int kTarget = 300;

  void SetUp() override {
    root = service.home().path() / "Books" / "Glass Harbour";
    write_text(root / "project.json",
               json{{"id", "p1"}, {"title", "Glass Harbour"}, {"genre", "Literary"}}.dump());
    json providers = json::array({
        {{"id", "fakeco"},
         {"label", "FakeCo"},
         {"base_url", fake.base_url()},
         {"models", {"writer", "critic", "default"}}},
    });
    auto reply = service.put("/api/settings", {{"providers", providers},
                                               {"default_model", "fakeco/default"},
                                               {"writer_model", "fakeco/writer"},
                                               {"critic_model", "fakeco/critic"}});
    ASSERT_EQ(reply.status, 200) << reply.detail();
  }

  // ------------------------------------------------------------------ requests

  Reply start(json extra = json::object()) {
    json body = {{"project_path", root.string()},
                 {"project_name", "Glass Harbour"},
                 {"instructions", ""},
                 {"rerun_mode", "fresh"}};
    body.update(extra);
    return service.post("/api/pipeline/start-run", body);
  }

  Reply advance(const std::string& instructions = "") {
    return service.post("/api/pipeline/advance-phase",
                        {{"project_path", root.string()}, {"instructions", instructions}});
  }

  /// Advances and expects success; returns the reply body.
  json advance_ok(const std::string& instructions = "") {
    Reply reply = advance(instructions);
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body;
  }

  Reply post(const std::string& operation, json body) {
    body["project_path"] = root.string();
    return service.post("/api/pipeline/" + operation, body);
  }

  json state() {
    return service.get("/api/pipeline/run-state", {{"project_path", root.string()}}).body;
  }

  // ------------------------------------------------------------------ scripted answers

  static json outline(int chapters, int target = kTarget) {
    json list = json::array();
    for (int i = 1; i <= chapters; ++i)
      list.push_back({{"title", fmt::format("Lamp {}", i)},
                      {"summary", fmt::format("The keeper's night number {}.", i)},
                      {"target_words", target}});
    return list;
  }

  void reply(const json& answer) { fake.reply(answer.dump()); }

  void script_bible(int chapters) {
    reply({{"concept", "Mara keeps the last lighthouse of Glass Harbour."},
           {"chapters", outline(chapters)},
           {"format_rules", "Close third person, past tense."}});
  }

  void script_voice() {
    reply({{"candidates",
            {{{"name", "Salt"}, {"description", "Spare"}, {"sample", "The lamp turned."}},
             {{"name", "Tide"}, {"description", "Lyrical"}, {"sample", "The light spilled."}}}}});
    reply({{"review", "Salt carries the book."},
           {"chosen", "Salt"},
           {"voice_spec", "Spare sentences, close third person."}});
  }

  void script_lock(int chapters) {
    reply({{"assessment", "The outline holds."},
           {"changes", json::array()},
           {"chapters", outline(chapters)}});
  }

  void script_architect(int unit, int target = kTarget) {
    reply({{"title", fmt::format("Lamp {}", unit)},
           {"target_words", target},
           {"scenes", {{{"summary", "Mara climbs the tower."}, {"purpose", "Establish"}}}}});
  }

  void script_writer(int unit, int words = kTarget) { fake.reply(prose(unit, words)); }

  static json critic(const std::string& verdict,
                     const std::vector<ScriptedFinding>& findings = {}) {
    json list = json::array();
    for (const auto& f : findings)
      list.push_back({{"quote", f.quote},
                      {"issue", "Flat."},
                      {"severity", f.severity},
                      {"suggestion", "Sharpen it."}});
    json answer = {{"summary", "Read through my lens."}, {"findings", list}};
    if (!verdict.empty()) answer["verdict"] = verdict;
    return answer;
  }

  /// The five critics' answers in the order they run (show, voice, palette, continuity,
  /// naturalism); PASS for every one not given.
  void script_critics(std::vector<json> answers = {}) {
    answers.resize(5, critic("PASS"));
    for (const auto& answer : answers) reply(answer);
  }

  void script_editorial(const std::string& revised = "", json resolutions = json::array()) {
    reply({{"assessment", "Clean chapter."},
           {"resolutions", resolutions},
           {"revised_chapter", revised}});
  }

  void script_chapter(int unit) {
    script_architect(unit);
    script_writer(unit);
    script_critics();
    script_editorial();
  }

  void script_adversarial() {
    reply({{"verdict", "SOUND"},
           {"summary", "The book holds together."},
           {"findings", json::array()}});
  }

  /// Every model answer of a clean run of `chapters` chapters.
  void script_whole_run(int chapters) {
    script_bible(chapters);
    script_voice();
    script_lock(chapters);
    for (int unit = 1; unit <= chapters; ++unit) script_chapter(unit);
    script_adversarial();
  }

  /// Starts a one-chapter run and takes it through the bible, the voice, the lock, the architect
  /// and the prose writer: the six model calls that carry the story profiles.
  void run_through_the_writer() {
    ASSERT_EQ(start().status, 200);
    script_bible(1);
    script_voice();
    script_lock(1);
    script_architect(1);
    script_writer(1);
    for (int i = 0; i < 5; ++i) advance_ok();
  }

  /// Advances until the run is complete or fails; returns the phases run, in order.
  std::vector<std::string> run_to_end(int limit = 100) {
    std::vector<std::string> phases;
    for (int i = 0; i < limit; ++i) {
      Reply reply = advance();
      EXPECT_EQ(reply.status, 200) << reply.detail();
      if (reply.status != 200) break;
      phases.push_back(reply.body["phase"]);
      const std::string status = reply.body["state"].value("status", "");
      if (status == "complete" || status == "failed") break;
    }
    return phases;
  }

  fs::path pipeline(const std::string& inner) const { return root / "pipeline" / inner; }

  /// The system message of a chat request the fake received.
  static std::string system_of(const ReceivedRequest& request) {
    for (const auto& m : request.body["messages"])
      if (m["role"] == "system") return m["content"];
    return "";
  }
  static std::string user_of(const ReceivedRequest& request) {
    std::string last;
    for (const auto& m : request.body["messages"])
      if (m["role"] == "user") last = m["content"];
    return last;
  }

  FakeProvider fake;
  TestService service;
  fs::path root;
};

}  // namespace tessaly::testing
