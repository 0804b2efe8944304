// Writing progress: the weighted percentage, the author's day at the rollover hour, words and
// task credits of the day, and the last seven days, on a faked clock in UTC.
#include <cstdlib>
#include <ctime>

#include "support/project_fixture.hpp"
#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "progress/author_day.hpp"
#include "progress/daily.hpp"
#include "progress/profile_names.hpp"

namespace tessaly::testing {
namespace {

using namespace std::chrono;

/// A moment in UTC.
core::TimePoint at(int y, unsigned m, unsigned d, int hour, int minute = 0) {
  return sys_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute};
}

/// Words "w1 w2 … wN" as one paragraph.
std::string words(int count) {
  // Counting starts at w0, so words(3) gives "w0 w1 w2". No word repeats within one text, but a
  // second text begins again with the same words.
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " w" : "w") + std::to_string(i);
  return text;
}

// Sets the process to UTC for one test and puts the former time zone back afterwards, since local
// dates depend on TZ and the environment is shared by the tests in the process. tzset makes the C
// library take up the change.
class InUtc : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // The value is copied before setenv, which may invalidate the pointer from getenv. nullopt
    // records that TZ was not set, so TearDown unsets it instead of leaving an empty value.
    saved_tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    if (saved_tz_) ::setenv("TZ", saved_tz_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> saved_tz_;
};

// Before the rollover hour the day is still the previous one: with a rollover of 4, 03:59 on 1
// March belongs to 28 February and 04:00 starts 1 March. With 0 the calendar day is used as it is.
// The step back must also reach 29 February in a leap year and the last day of the year before.
TEST_F(InUtc, AuthorDayTurnsAtTheRolloverHour) {
  struct Case {
    core::TimePoint when;
    int rollover;
    const char* date;
  };
  const Case cases[] = {
      {at(2025, 3, 1, 0, 0), 0, "2025-03-01"},  {at(2025, 2, 28, 23, 59), 0, "2025-02-28"},
      {at(2025, 3, 1, 3, 59), 4, "2025-02-28"}, {at(2025, 3, 1, 4, 0), 4, "2025-03-01"},
      {at(2024, 3, 1, 1, 0), 4, "2024-02-29"},  {at(2025, 1, 1, 2, 30), 4, "2024-12-31"},
      {at(2025, 1, 1, 2, 30), 0, "2025-01-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(progress::author_date(c.when, c.rollover), c.date);
}

TEST(AuthorDay, DaysBeforeCrossMonthsAndYears) {
  EXPECT_EQ(progress::days_before("2025-03-02", 6), "2025-02-24");
  EXPECT_EQ(progress::days_before("2024-03-01", 1), "2024-02-29");
  EXPECT_EQ(progress::days_before("2025-01-01", 1), "2024-12-31");
  EXPECT_EQ(progress::days_before("2025-02-30", 1), "");
  EXPECT_EQ(progress::days_before("soon", 1), "");
}

// Folding lets a typed name match a profile with other case, accents or spacing. The result is
// lower case without accents, with outer blanks trimmed and runs of blanks reduced to one.
TEST(ProfileNames, FoldCaseAccentsAndBlanks) {
  EXPECT_EQ(progress::fold_name("  Kaël   ÆSIR  "), "kael aesir");
  EXPECT_EQ(progress::fold_name("Łukasz Żółć"), "lukasz zolc");
  // The accent here is a separate combining mark after the e, and the apostrophe is the curly one.
  // The literal is split before Brien because B is a hex digit and would be read as part of the
  // \x99 escape.
  EXPECT_EQ(progress::fold_name("Ke\xCC\x81" "vin O\xE2\x80\x99" "Brien"), "kevin o'brien");
  EXPECT_TRUE(progress::names_profile("Kael & Vire", {"Kael and Vire", "kael-vire"}));
  EXPECT_TRUE(progress::names_profile("KAËL", {"kael", "x"}));
  EXPECT_FALSE(progress::names_profile("Kael", {"Kaela", "kaela"}));
  EXPECT_FALSE(progress::names_profile("  ", {"", "x"}));
}

// Runs against a clock that stands still at 10:00 on 26 February 2025 until a test moves it with
// set_time. The clock and the rename hook are global to the process, so TearDown clears both; a
// later test would otherwise run with them.
class ProgressApi : public ProjectTest {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ProjectTest::SetUp();
    set_time(at(2025, 2, 26, 10));
  }
  void TearDown() override {
    core::testing::set_clock({});
    core::testing::set_before_rename_hook({});
  }

  void set_time(core::TimePoint when) {
    core::testing::set_clock([when] { return when; });
  }

  // EXPECT is used here because ASSERT needs a function returning void. save_chapter and
  // set_settings can use ASSERT, but a failure there only leaves the helper, not the test.
  json summary() {
    auto reply = service.get("/api/progress/summary", {{"project_path", root.string()}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body;
  }
  json daily() {
    auto reply = service.get("/api/progress/daily", {{"project_path", root.string()}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body;
  }
  void save_chapter(const std::string& filename, const std::string& content) {
    auto reply = service.post("/api/documents/chapter",
                              {{"folder_path", root.string()}, {"filename", filename}, {"content", content}});
    ASSERT_EQ(reply.status, 200) << reply.detail();
  }
  void set_settings(const json& patch) { ASSERT_EQ(service.put("/api/settings", patch).status, 200); }
  fs::path outline() const { return root / "notes" / "outline.md"; }
};

// With no expected profiles the manuscript carries 90 points and a project with a readable outline
// starts from 10, so 500 of 1,000 words give 10 + 90 × 0.5 = 55. Once profiles are expected, 15
// points move to them: one of two characters gives 10 + 15 × 0.5 = 17.5, and 250 words with the
// one location found give 10 + 75 × 0.25 + 15 = 43.75. Words over the target add nothing.
TEST_F(ProgressApi, PercentFollowsTheWeights) {
  struct Case {
    const char* name;
    std::string outline;  // "" removes notes/outline.md
    int manuscript_words;
    std::vector<std::pair<std::string, std::string>> profiles;  // path under profiles/, content
    double percent, manuscript_weight, profiles_weight;
  };
  const std::string header = "---\ntarget_word_count: 1000\n";
  const Case cases[] = {
      {"fresh outline, nothing written", header + "---\n", 0, {}, 10, 90, 0},
      {"half the words", header + "---\n", 500, {}, 55, 90, 0},
      {"more words than the target", header + "---\n", 1500, {}, 100, 90, 0},
      {"no target", "---\nexpected_lore: []\n---\n", 500, {}, 10, 90, 0},
      {"no outline", "", 500, {}, 5, 90, 0},
      {"outline header unreadable", "---\n[unclosed\n---\n", 500, {}, 7.5, 90, 0},
      {"one of two characters has a profile",
       header + "expected_characters: [Kaël, Vire]\n---\n",
       0,
       {{"character/kael.md", "---\nname: KAEL\n---\n"}, {"character/mira.md", "# Mira\n"}},
       17.5, 75, 15},
      {"plural folder and file-name match",
       header + "expected_locations: [Salt Harbour]\n---\n",
       250,
       {{"locations/salt-harbour.md", "notes\n"}},
       43.75, 75, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one project, so profiles, outline and manuscript are set afresh each time;
    // otherwise a file of one case would count in the next.
    fs::remove_all(root / "profiles");
    if (c.outline.empty()) fs::remove(outline());
    else write_text(outline(), c.outline);
    for (const auto& [path, content] : c.profiles) write_text(root / "profiles" / path, content);
    fs::remove_all(manuscript());
    if (c.manuscript_words) write_text(manuscript() / "01-a.md", words(c.manuscript_words));
    json s = summary();
    EXPECT_NEAR(s["percent"].get<double>(), std::round(c.percent * 10) / 10, 0.05);
    EXPECT_EQ(s["manuscript"]["weight"], c.manuscript_weight);
    EXPECT_EQ(s["profiles"]["weight"], c.profiles_weight);
    EXPECT_EQ(s["manuscript"]["actual_words"], c.manuscript_words);
  }
}

TEST_F(ProgressApi, SummaryDetails) {
  write_text(outline(), "---\ntarget_word_count: 90000\nexpected_characters: [Kaël, Vire]\n---\n");
  write_text(root / "profiles" / "character" / "kael.md", "---\nname: Kael\n---\n");
  write_text(root / "profiles" / "character" / "bram.md", "---\nname: Bram\n---\n");
  write_text(root / "notes" / "research.md", "facts");
  create_chapter("One");
  create_chapter("Two");
  json s = summary();
  EXPECT_FALSE(s["is_serial"]);
  EXPECT_EQ(s["manuscript"]["target_words"], 90000);
  EXPECT_EQ(s["manuscript"]["chapter_count"], 2);
  EXPECT_TRUE(s["outline"]["present"]);
  EXPECT_TRUE(s["outline"]["has_frontmatter"]);
  EXPECT_EQ(s["notes"]["file_count"], 2);  // style guide and research
  const json& characters = s["profiles"]["subsegments"][0];
  EXPECT_EQ(characters["name"], "Characters");
  EXPECT_EQ(characters["expected"], 2);
  // `actual` counts the profile files, so Bram is in it though the outline does not expect him.
  // The matched and unmatched names show how far the expectation is met.
  EXPECT_EQ(characters["actual"], 2);
  EXPECT_EQ(characters["matched_names"], json({"Kaël"}));
  EXPECT_EQ(characters["unmatched_names"], json({"Vire"}));
  EXPECT_EQ(s["profiles"]["subsegments"].size(), 4u);
}

// The outside folder has the same layout as profiles and holds expected names, so following a link
// would produce a match. A linked file and a linked type folder are tried first, then the whole
// profiles folder as a link.
TEST_F(ProgressApi, ProfileNamesComeOnlyFromTheProjectsOwnFiles) {
  write_text(outline(), "---\nexpected_characters: [Outsider, Insider]\nexpected_lore: [Elsewhere]\n---\n");
  const fs::path outside = service_home() / "outside";
  write_text(outside / "character" / "outsider.md", "---\nname: Outsider\n---\n");
  write_text(outside / "lore" / "elsewhere.md", "---\nname: Elsewhere\n---\n");
  write_text(root / "profiles" / "character" / "insider.md", "---\nname: Insider\n---\n");
  fs::create_symlink(outside / "character" / "outsider.md", root / "profiles" / "character" / "outsider.md");
  fs::remove_all(root / "profiles" / "lore");
  fs::create_symlink(outside / "lore", root / "profiles" / "lore");
  json s = summary();
  EXPECT_EQ(s["profiles"]["subsegments"][0]["matched_names"], json({"Insider"}));
  EXPECT_EQ(s["profiles"]["subsegments"][2]["matched_names"], json::array());

  fs::remove_all(root / "profiles");
  fs::create_symlink(outside, root / "profiles");
  s = summary();
  EXPECT_EQ(s["profiles"]["subsegments"][0]["matched_names"], json::array());
}

TEST_F(ProgressApi, SerialFictionHasNoPercentage) {
  auto serial = service.post("/api/projects/create",
                             {{"folder_path", ""}, {"title", "Serial"}, {"story_type", "serial_fiction"}});
  ASSERT_EQ(serial.status, 200);
  auto reply = service.get("/api/progress/summary", {{"project_path", serial.body["root_path"]}});
  EXPECT_EQ(reply.body["is_serial"], true);
  EXPECT_EQ(reply.body["percent"], 0);
}

TEST_F(ProgressApi, WordsAndTasksOfTheDay) {
  set_settings({{"writing_skill_level", "newbie"}});
  json first = daily();  // the panel's first look sets where the day starts
  EXPECT_EQ(first["skill_level"], "newbie");
  EXPECT_EQ(first["word_target"], 500);
  EXPECT_EQ(first["task_target"], 1);
  EXPECT_EQ(first["today_local_date"], "2025-02-26");
  EXPECT_EQ(first["today_words"], 0);

  create_chapter("One");  // the heading was there before: only the words typed under it count
  save_chapter("01-one.md", "# One\n\n" + words(298));
  // Saving the same text again adds no words, and the file still appears only once in the day's
  // tasks.
  save_chapter("01-one.md", "# One\n\n" + words(298));
  ASSERT_EQ(service.post("/api/documents/note", {{"folder_path", root.string()},
                                                 {"filename", "style-guide.md"},
                                                 {"content", "Short."}})
                .status,
            200);
  json today = daily();
  EXPECT_EQ(today["today_words"], 298);
  EXPECT_EQ(today["today_tasks"], json::parse(R"([
      {"file_relpath": "manuscript/01-one.md", "reason": "save"},
      {"file_relpath": "notes/style-guide.md", "reason": "save"}])"));

  // The same file with another reason is a task of its own, which makes three.
  progress::credit_task(service.services().settings, root, "manuscript/01-one.md",
                        progress::kAdvisorDefaultTask);
  EXPECT_EQ(daily()["today_tasks"].size(), 3u);

  set_time(at(2025, 2, 27, 9));  // a new day starts at nothing written
  save_chapter("01-one.md", "# One\n\nGone.");
  json cut = daily();
  EXPECT_EQ(cut["today_words"], 1);  // one word written; the cut takes nothing away
  EXPECT_EQ(cut["today_tasks"].size(), 1u);
}

// At 02:00 on 1 March with a rollover of 4, the author is still in 28 February. Setting the
// rollover to 0 without moving the clock puts the same moment in 1 March, which has no words of
// its own.
TEST_F(ProgressApi, NightOwlWordsCountForTheDayBefore) {
  create_chapter("One");
  set_time(at(2025, 3, 1, 2));
  set_settings({{"day_rollover_hour", 4}});
  daily();
  save_chapter("01-one.md", words(100));
  json owl = daily();
  EXPECT_EQ(owl["today_local_date"], "2025-02-28");
  EXPECT_EQ(owl["today_words"], 100);  // the heading it replaced takes nothing away

  set_settings({{"day_rollover_hour", 0}});
  json midnight = daily();
  EXPECT_EQ(midnight["today_local_date"], "2025-03-01");
  EXPECT_EQ(midnight["today_words"], 0);
}

// The window is today and the six days before, 24 February to 2 March, including days without a
// visit such as the 28th. With targets of 500 words and 1 task, the 27th has its task but only 100
// words, so it is no hit.
TEST_F(ProgressApi, SevenDaysAcrossAMonthEnd) {
  set_settings({{"writing_skill_level", "newbie"}});  // 500 words, 1 task
  create_chapter("One");
  daily();
  std::string text = "# One";
  struct Day {
    unsigned month, day;
    int added;
  };
  const Day days[] = {{2, 26, 600}, {2, 27, 100}, {3, 1, 0}, {3, 2, 520}};
  for (const auto& d : days) {
    set_time(at(2025, d.month, d.day, 12));
    if (d.added) {
      // The text grows from day to day, so a save adds exactly `added` words to what the chapter
      // held. The same numbered words come round again, and a further copy counts as newly
      // written.
      text += " " + words(d.added);
      save_chapter("01-one.md", text);
    } else {
      daily();
    }
  }
  json history = daily()["sparkline_7day"];
  ASSERT_EQ(history.size(), 7u);
  const char* dates[] = {"2025-02-24", "2025-02-25", "2025-02-26", "2025-02-27",
                         "2025-02-28", "2025-03-01", "2025-03-02"};
  const int words_by_day[] = {0, 0, 600, 100, 0, 0, 520};
  const bool hits[] = {false, false, true, false, false, false, true};
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(dates[i]);
    EXPECT_EQ(history[i]["local_date"], dates[i]);
    EXPECT_EQ(history[i]["words"], words_by_day[i]);
    EXPECT_EQ(history[i]["hit"], hits[i]);
  }
  EXPECT_EQ(history[3]["tasks"], 1);
}

// today_words grows by the words a save adds to the text before it, and cuts are not taken off.
// The author's saves below add up to 600 + 0 + 0 + 3 = 603.
TEST_F(ProgressApi, TodaysWordsAreTheWordsTheAuthorWrote) {
  set_settings({{"writing_skill_level", "newbie"}});  // 500 words, 1 task
  create_chapter("One");
  create_chapter("Two");
  // A chapter written on an earlier day (by another program, so no save of today counts it).
  write_text(manuscript() / "02-two.md", "# Two\n\n" + words(3000) + "\n");

  save_chapter("01-one.md", "# One\n\n" + words(600) + "\n");
  save_chapter("02-two.md", "# Two\n\n");  // cutting a whole chapter takes nothing away
  EXPECT_EQ(daily()["today_words"], 600);

  // Markup is no writing: headings, rules, scene breaks, list markers, loose emphasis marks.
  save_chapter("02-two.md", "# Two\n\n##\n\n> \n\n* * *\n\n---\n\n- \n1. \n** __\n");
  // The heading moved is no new writing; "w1" written once more counts once; a non-breaking
  // space separates words as a space does.
  save_chapter("01-one.md", words(600) + "\n\n# One\nw1 new\u00a0words\n");
  EXPECT_EQ(daily()["today_words"], 603);

  // A replace across the project and a restored version are not the author's writing.
  ASSERT_EQ(service.post("/api/search/find", {{"project_path", root.string()}, {"query", "new"}})
                .status,
            200);
  // The replacement puts three words in place of one and the restore below brings back 3,000; the
  // total must stay at 603 after both.
  auto replaced = service.post("/api/search/replace",
                               {{"project_path", root.string()},
                                {"query", "new"},
                                {"replacement", "fresh and bright"},
                                {"selections", {{{"file_relpath", "manuscript/01-one.md"},
                                                 {"hit_indices", {0}}}}}});
  ASSERT_EQ(replaced.status, 200) << replaced.detail();
  auto restored = service.post("/api/documents/chapter", {{"folder_path", root.string()},
                                                          {"filename", "02-two.md"},
                                                          {"content", "# Two\n\n" + words(3000)},
                                                          {"restores_version", true}});
  ASSERT_EQ(restored.status, 200) << restored.detail();
  json today = daily();
  EXPECT_EQ(today["today_words"], 603);
  EXPECT_EQ(today["sparkline_7day"][6]["hit"], true);

  // A past day keeps the targets it had: a higher level the next day does not take its hit away.
  set_time(at(2025, 2, 27, 9));
  set_settings({{"writing_skill_level", "professional"}});
  json next = daily();
  EXPECT_EQ(next["word_target"], 10000);
  // Index 5 is now 26 February and index 6 is today. 603 words still meet the 500 that applied
  // then, though not the 10,000 of the new level.
  EXPECT_EQ(next["sparkline_7day"][5]["words"], 603);
  EXPECT_EQ(next["sparkline_7day"][5]["hit"], true);
  EXPECT_EQ(next["sparkline_7day"][6]["hit"], false);
}

TEST_F(ProgressApi, LedgersOfEarlierVersionsReadTheSame) {
  // The day's words were the book's growth then, and no targets were kept with the days.
  write_text(root / ".tessaly" / "progress.json", R"({"version": 1, "last_words": 2400, "days": [
      {"date": "2025-02-24", "start_words": 100, "words": 1300, "tasks": [
          {"file_relpath": "manuscript/01-one.md", "reason": "save"},
          {"file_relpath": "notes/a.md", "reason": "save"}]},
      {"date": "2025-02-25", "start_words": 1400, "words": 1000, "tasks": []}]})");
  // Today is 26 February, so index 4 is the 24th: its 1,300 words and two tasks reach both
  // targets. The 25th, with 1,000 words and no task, misses both.
  json history = daily()["sparkline_7day"];  // novice: 1,250 words and 2 tasks
  EXPECT_EQ(history[4], json::parse(R"({"local_date": "2025-02-24", "words": 1300, "tasks": 2,
                                        "hit": true})"));
  EXPECT_EQ(history[5], json::parse(R"({"local_date": "2025-02-25", "words": 1000, "tasks": 0,
                                        "hit": false})"));
  create_chapter("One");
  save_chapter("01-one.md", words(10));
  // The new day counts only the ten words written, whatever last_words held, and the old day keeps
  // its 1,300.
  EXPECT_EQ(daily()["today_words"], 10);
  EXPECT_EQ(daily()["sparkline_7day"][4]["words"], 1300);
}

TEST_F(ProgressApi, LedgerSurvivesACrashAndABadFile) {
  create_chapter("One");
  daily();
  save_chapter("01-one.md", words(50));
  const fs::path ledger = root / ".tessaly" / "progress.json";
  const std::string stored = read_text(ledger);
  ASSERT_FALSE(stored.empty());

  set_time(at(2025, 2, 27, 9));
  int writes = 0;  // the chapter is written first, then its saved version, then the ledger
  // The hook runs before a file is renamed into place, so the third call is the ledger's. The
  // number depends on the order of writes in a chapter save and has to follow if that order
  // changes.
  core::testing::set_before_rename_hook([&writes] {
    if (++writes == 3) throw std::runtime_error("power cut");
  });
  save_chapter("01-one.md", words(80));  // the save goes through; its credit is lost
  core::testing::set_before_rename_hook({});
  // The new ledger takes the old one's place only by the rename, so the interrupted write leaves
  // the old content whole.
  EXPECT_EQ(read_text(ledger), stored);

  // The JSON ends before its closing brackets. The service must start the day afresh and keep the
  // bad file under another name.
  write_text(ledger, "{\"days\": [ {\"date\": 5 }");
  json fresh = daily();
  EXPECT_EQ(fresh["today_words"], 0);
  EXPECT_TRUE(fs::exists(root / ".tessaly" / "progress.json.unreadable"));
}

TEST_F(ProgressApi, UnknownProjectsAreRefused) {
  EXPECT_EQ(service.get("/api/progress/daily", {{"project_path", (root / "nope").string()}}).status, 404);
  EXPECT_EQ(service.get("/api/progress/summary", {}).status, 422);
}

}  // namespace
}  // namespace tessaly::testing
