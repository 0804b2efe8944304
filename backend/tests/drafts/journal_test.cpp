// The journal of unsaved text: kept atomically beside the project's documents without touching
// them, offered back only while it holds text the file does not, cleared on request, bounded,
// and refusing anything that is not a document of the project.
#include <thread>

#include "support/project_fixture.hpp"

#include "core/atomic_file.hpp"
#include "drafts/journal.hpp"

namespace tessaly::testing {
namespace {

// Wraps the draft endpoints so that each test can keep, list and discard unsaved text for one
// project, and compare the files on disk before and after. Every test starts with one real
// chapter, whose path is held in a shared field.
class DraftJournal : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // The base set-up has to run first, since the chapter is created in its project. The file name
    // comes from the reply, so the tests don't depend on how chapters are numbered or named.
    chapter = "manuscript/" + create_chapter("Opening")["filename"].get<std::string>();
  }

  Reply keep(const std::string& relpath, const std::string& text) {
    return service.put("/api/drafts", {{"folder_path", root.string()}, {"relpath", relpath}, {"text", text}});
  }

  Reply discard(const std::string& relpath) {
    return service.post("/api/drafts/discard", {{"folder_path", root.string()}, {"relpath", relpath}});
  }

  json recoverable() {
    auto reply = service.get("/api/drafts", {{"folder_path", root.string()}});
    EXPECT_EQ(reply.status, 200) << reply.detail();
    return reply.body;
  }

  /// The project's files outside the journal.
  std::map<std::string, std::string> documents() const {
    auto files = disk();
    // Only paths in the journal folder are dropped, so a stray file written anywhere else in the
    // project still shows up as a difference.
    std::erase_if(files, [](const auto& item) { return item.first.find(".tessaly/drafts") != std::string::npos; });
    return files;
  }

  // Relative to the project root and with its folder, which is the form the draft endpoints take.
  std::string chapter;
};

TEST_F(DraftJournal, KeepsUnsavedTextByteForByteWithoutTouchingTheDocument) {
  const auto before = documents();
  // Mixes \r\n with \n, quotes, a tab, multi-byte characters and a space before the last line end,
  // so any trimming, line-ending change or bad escaping in the stored entry would show.
  const std::string text = "# Opening\r\n\nShe said \"no\" — twice.\n\t\xF0\x9F\x93\x96 \n";
  auto kept = keep(chapter, text);
  ASSERT_EQ(kept.status, 200) << kept.detail();
  EXPECT_EQ(documents(), before);

  auto list = recoverable();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["relpath"], chapter);
  EXPECT_EQ(list[0]["text"], text);
  EXPECT_EQ(list[0]["file_exists"], true);
  EXPECT_EQ(list[0]["saved_at_ms"], kept.body["saved_at_ms"]);

  // Typing on replaces the entry; a second document has its own.
  ASSERT_EQ(keep(chapter, text + "more").status, 200);
  ASSERT_EQ(keep("notes/outline.md", "outline draft").status, 200);
  list = recoverable();
  // Three texts were kept but two entries remain, because an entry belongs to a path and the
  // second text for the chapter replaced the first.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["relpath"], "notes/outline.md");  // newest first
  EXPECT_EQ(list[1]["text"], text + "more");
  EXPECT_EQ(documents(), before);
}

TEST_F(DraftJournal, DiscardClearsOneEntry) {
  ASSERT_EQ(keep(chapter, "unsaved").status, 200);
  ASSERT_EQ(keep("profiles/character/anna.md", "unsaved profile").status, 200);
  auto gone = discard(chapter);
  ASSERT_EQ(gone.status, 200) << gone.detail();
  EXPECT_EQ(gone.body["discarded"], true);
  // Discarding again is not an error; the flag says that there was nothing left to remove.
  EXPECT_EQ(discard(chapter).body["discarded"], false);
  auto list = recoverable();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["relpath"], "profiles/character/anna.md");
  // No such profile was ever written, yet its draft is offered: text for a document that has never
  // been saved is still worth recovering.
  EXPECT_EQ(list[0]["file_exists"], false);
}

TEST_F(DraftJournal, OffersOnlyTextTheFileDoesNotHold) {
  // The same text as the file: nothing to recover.
  const std::string on_disk = *core::read_file(root / chapter);
  ASSERT_EQ(keep(chapter, on_disk).status, 200);
  EXPECT_TRUE(recoverable().empty());

  // Saved (or changed by another program) after the entry was kept: the file is newer.
  ASSERT_EQ(keep(chapter, "older unsaved text").status, 200);
  // The entry and the file are compared by time, so the pause makes the file's write clearly the
  // later one. The texts differ, which leaves the time as the only reason for the entry not to be
  // offered.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  core::write_file_atomic(root / chapter, "saved later");
  EXPECT_TRUE(recoverable().empty());
}

TEST_F(DraftJournal, RefusesWhatIsNotADocumentAndKeepsNothing) {
  const auto before = disk();
  struct Case {
    json body;
    int status;
  };
  // A path that is text but names no document gets 400: it leaves the project, is absolute, lies
  // in a folder that holds no documents, lacks the .md ending or names no file. A field that is
  // missing or not text gets 422.
  const Case cases[] = {
      {{{"relpath", "../escape.md"}, {"text", "x"}}, 400},
      {{{"relpath", "manuscript/../../escape.md"}, {"text", "x"}}, 400},
      {{{"relpath", "/etc/passwd.md"}, {"text", "x"}}, 400},
      {{{"relpath", "exports/book.md"}, {"text", "x"}}, 400},
      {{{"relpath", "project.json"}, {"text", "x"}}, 400},
      {{{"relpath", "manuscript/01.txt"}, {"text", "x"}}, 400},
      {{{"relpath", "manuscript/"}, {"text", "x"}}, 400},
      {{{"relpath", ""}, {"text", "x"}}, 400},
      {{{"relpath", chapter}}, 422},
      {{{"text", "x"}}, 422},
      {{{"relpath", chapter}, {"text", 5}}, 422},
      {{{"relpath", json::array()}, {"text", "x"}}, 422},
  };
  for (const auto& c : cases) {
    json body = c.body;
    // Added to every body, so a refusal comes from the case and not from a missing project.
    body["folder_path"] = root.string();
    auto reply = service.put("/api/drafts", body);
    EXPECT_EQ(reply.status, c.status) << body.dump();
    EXPECT_FALSE(reply.detail().empty()) << body.dump();
  }
  EXPECT_EQ(service.put("/api/drafts", {{"folder_path", (root / "nowhere").string()}, {"relpath", chapter}, {"text", "x"}}).status, 404);
  EXPECT_EQ(discard("../escape.md").status, 400);
  // Compares the whole disk, journal included, where documents() would hide an entry stored in
  // spite of the refusal.
  EXPECT_EQ(disk(), before);
}

TEST_F(DraftJournal, StaysWithinItsBounds) {
  // One byte past the limit, the smallest text that must be refused.
  auto too_large = keep(chapter, std::string(drafts::kMaxEntryBytes + 1, 'a'));
  EXPECT_EQ(too_large.status, 413);
  EXPECT_TRUE(recoverable().empty());

  // The <= makes one entry more than the limit. With a limit of 3 it would keep n0 to n3, and n0
  // would have to go to leave n1 to n3.
  for (size_t i = 0; i <= drafts::kMaxEntries; ++i) {
    ASSERT_EQ(keep("notes/n" + std::to_string(i) + ".md", "text " + std::to_string(i)).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // distinct write times
  }
  auto list = recoverable();
  EXPECT_EQ(list.size(), drafts::kMaxEntries);
  for (const auto& item : list) EXPECT_NE(item["relpath"], "notes/n0.md");  // the oldest went
}

TEST_F(DraftJournal, SkipsDamagedEntries) {
  ASSERT_EQ(keep(chapter, "good").status, 200);
  // Written straight into the journal folder, since the endpoint would not store them. The first
  // isn't JSON; the second parses but names a path outside the project. Neither may be offered,
  // and neither may stop the good entry from being listed.
  core::write_file_atomic(root / ".tessaly/drafts/broken.json", "{not json");
  core::write_file_atomic(root / ".tessaly/drafts/other.json",
                          R"({"relpath": "../../outside.md", "text": "x", "saved_at_ms": 1})");
  auto list = recoverable();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["text"], "good");
}

}  // namespace
}  // namespace tessaly::testing
