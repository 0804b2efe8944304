// Hidden traits never reach a provider, whatever their descriptions say: random descriptions made
// of lines shaped like the profile text's own markers ("## …", "- X [core]: …", blank lines,
// indented lines, unicode) go through every feature that sends profile text, and no request the
// fake provider receives holds any line of them.
#include <random>

#include "pipeline/pipeline_fixture.hpp"
#include "profiles/context_text.hpp"

namespace tessaly::testing {
namespace {

using profiles::IncludeOptions;
using profiles::ProfileRecord;
using profiles::TraitBlock;

/// A description built of marker-shaped lines, each but the blank ones carrying a token of its own
/// at its end, so any piece of it that reaches a provider is found.
struct HiddenText {
  std::string description;
  std::vector<std::string> tokens;
};

class HiddenDescriptions {
 public:
  explicit HiddenDescriptions(unsigned seed) : random_(seed) {}

  HiddenText next() {
    static const char* const kShapes[] = {
        "## Later",       "# Full AI Summary", "### AI Summary",   "- Leak [core]:",
        "- Leak [present]: still the secret", "Profile: Other (character)", "Role: spy",
        "---",            "  indented deeper", "\t tabbed",        "Zoë naïve 北 🜂",
        "[hidden]",       "plain words",       "- [background]",   "",
    };
    HiddenText out;
    const int lines = std::uniform_int_distribution<int>(1, 7)(random_);
    for (int i = 0; i < lines; ++i) {
      const size_t pick = std::uniform_int_distribution<size_t>(0, std::size(kShapes) - 1)(random_);
      std::string line = kShapes[pick];
      if (!line.empty() || i == 0) {
        out.tokens.push_back(fmt::format("HIDDEN{}Z", ++count_));
        line += (line.empty() ? "" : " ") + out.tokens.back();
      }
      out.description += (i ? "\n" : "") + line;
    }
    return out;
  }

  size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

 private:
  std::mt19937 random_;
  int count_ = 0;
};

/// Kael with three visible traits and the hidden ones placed at random among them.
ProfileRecord kael_with(const std::vector<HiddenText>& hidden, HiddenDescriptions& random) {
  ProfileRecord kael;
  kael.type = "character";
  kael.name = "Kael";
  kael.role = "mentor";
  kael.filename = "kael.md";
  kael.full_ai_summary = "VISIBLE-SUMMARY of Kael.";
  kael.sections["overview"].content = "VISIBLE-OVERVIEW keeper of the lamp.";
  auto& traits = kael.sections["physical_traits"].trait_blocks;
  for (int i = 1; i <= 3; ++i)
    traits.push_back({fmt::format("v{}", i), fmt::format("Trait {}", i),
                      fmt::format("VISIBLE-TRAIT-{}", i), "core"});
  static const char* const kNames[] = {"Heir", "Plan [core]", "a: b", "- Odd", "Ünïcode"};
  for (size_t i = 0; i < hidden.size(); ++i) {
    TraitBlock block{fmt::format("h{}", i), kNames[random.below(std::size(kNames))],
                     hidden[i].description, "hidden"};
    traits.insert(traits.begin() + static_cast<long>(random.below(traits.size() + 1)), block);
  }
  return kael;
}

class HiddenTraitsNeverLeave : public PipelineTest {
 protected:
  json tool_body(json extra) {
    json body = {{"profile_name", "Kael"},
                 {"profile_type", "character"},
                 {"project_path", root.string()},
                 {"content_mode", "general"}};
    body.update(extra);
    return body;
  }

  /// Every request that carries the profile as the interface (or an older caller) would send it:
  /// the rendering with hidden traits in it, which the backend must filter.
  void send_every_feature(const ProfileRecord& kael, const std::vector<HiddenText>& hidden) {
    const std::string full = profiles::render_context_text(kael);
    for (const auto& each : hidden)
      for (const auto& token : each.tokens)
        ASSERT_TRUE(contains(full, token)) << "the text sent holds the hidden description";
    const std::string attached =
        profiles::render_context_text(kael, IncludeOptions::attach_default());
    std::string section;
    for (const auto& block : kael.sections.at("physical_traits").trait_blocks)
      section += (section.empty() ? "" : "\n") + profiles::trait_line(block);
    json chip = {{"type", "character"}, {"name", "Kael"}, {"content", attached}};
    json audit = json::array();
    for (const auto& block : kael.sections.at("physical_traits").trait_blocks)
      audit.push_back({{"trait", block.trait},
                       {"description", block.description},
                       {"importance", block.importance},
                       {"section_heading", "Physical Traits"}});

    service.post("/api/ai/generate-section-summary",
                 tool_body({{"section_heading", "Physical Traits"}, {"section_content", section}}));
    service.post("/api/ai/generate-full-summary", tool_body({{"profile_content", full}}));
    service.post("/api/ai/profile-chat",
                 tool_body({{"profile_content", full},
                            {"messages", {{{"role", "user"}, {"content", "Who is he?"}}}},
                            {"behavior_mode", "check_consistency"},
                            {"section_labels", {"Physical Traits"}}}));
    fake.reply(R"({"flags": []})");
    service.post("/api/ai/audit-importance", tool_body({{"trait_blocks", audit}}));
    service.post("/api/ai/editor-chat",
                 {{"category", "chat"},
                  {"text_content", "Kael waits."},
                  {"is_full_chapter", false},
                  {"messages", {{{"role", "user"}, {"content", "Is he in character?"}}}},
                  {"context_chips", {chip}},
                  {"content_mode", "general"},
                  {"project_path", root.string()}});
    fake.reply(R"({"issues": []})");
    service.post("/api/ai/editor-pass", {{"category", "context"},
                                         {"subcategories", {"character_consistency"}},
                                         {"chapter_text", "Kael waits at the gate."},
                                         {"is_selection", false},
                                         {"context_chips", {chip}},
                                         {"content_mode", "general"},
                                         {"project_path", root.string()}});
  }

  /// Checks every request received since the last look; returns how many there were.
  size_t expect_nothing_hidden(const std::vector<HiddenText>& hidden) {
    const auto received = fake.received("chat");
    for (size_t i = looked_; i < received.size(); ++i)
      for (const auto& each : hidden)
        for (const auto& token : each.tokens)
          EXPECT_FALSE(contains(received[i].raw_body, token))
              << "request " << i << " holds " << token << " of the hidden description:\n"
              << each.description;
    const size_t fresh = received.size() - looked_;
    looked_ = received.size();
    return fresh;
  }

  size_t looked_ = 0;
};

TEST_F(HiddenTraitsNeverLeave, FromAnyFeatureThatSendsProfileText) {
  HiddenDescriptions random(20261216);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    std::vector<HiddenText> hidden;
    for (size_t n = 1 + random.below(2); n > 0; --n) hidden.push_back(random.next());
    send_every_feature(kael_with(hidden, random), hidden);
    ASSERT_EQ(expect_nothing_hidden(hidden), 6u);
  }
  // The visible material does arrive, so the check above is not empty-handed.
  const auto received = fake.received("chat");
  EXPECT_TRUE(contains(received.at(1).raw_body, "VISIBLE-TRAIT-2"));
  EXPECT_TRUE(contains(received.at(4).raw_body, "VISIBLE-TRAIT-3"));
}

TEST_F(HiddenTraitsNeverLeave, FromThePipelinesBibleAndWriter) {
  HiddenDescriptions random(7);
  std::vector<HiddenText> hidden;
  for (int n = 0; n < 8; ++n) hidden.push_back(random.next());
  ProfileRecord kael = kael_with(hidden, random);
  auto saved = service.post("/api/profiles/save", {{"folder_path", root.string()},
                                                   {"filename", "kael.md"},
                                                   {"profile", profiles::to_json(kael)}});
  ASSERT_EQ(saved.status, 200) << saved.detail();

  run_through_the_writer();
  const auto calls = fake.received("chat");
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_TRUE(contains(calls[0].raw_body, "VISIBLE-TRAIT-1"));
  EXPECT_TRUE(contains(calls[5].raw_body, "VISIBLE-TRAIT-1"));
  expect_nothing_hidden(hidden);
}

}  // namespace
}  // namespace tessaly::testing
