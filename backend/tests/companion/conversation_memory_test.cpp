// The companion's conversation memory: what a turn leaves in it, and how it stays bounded.
#include <gtest/gtest.h>

#include "companion/conversation_memory.hpp"
#include "companion/editor_chat.hpp"

namespace tessaly::companion {
namespace {

Conversation with_chapter(std::string text) {
  Conversation conversation;
  conversation.chapter = std::move(text);
  return conversation;
}

// With room for three, storing "d" has to push one out. The lookup of "a" counts as a use, so the
// order from oldest is b, c, a and "b" goes; by order of storing alone it would have been "a".
TEST(ConversationMemory, DropsTheLeastRecentlyUsedBeyondItsCount) {
  ConversationMemory memory(3);
  for (const char* id : {"a", "b", "c"}) memory.store(id, with_chapter(id));
  ASSERT_TRUE(memory.find("a"));  // "a" is now the most recently used, "b" the least
  memory.store("d", with_chapter("d"));

  EXPECT_EQ(memory.size(), 3u);
  EXPECT_FALSE(memory.find("b"));
  for (const char* id : {"a", "c", "d"}) {
    auto kept = memory.find(id);
    ASSERT_TRUE(kept) << id;
    EXPECT_EQ(kept->chapter, id);
  }
}

TEST(ConversationMemory, DropsOldConversationsWhenTheyHoldTooMuchTextButKeepsTheNewest) {
  // The second limit bounds the text held, here 100, while the count of 16 is never reached. 40 +
  // 50 = 90 fits; adding 500 goes over, so both older ones are dropped, and the newest stays
  // although it exceeds the limit by itself.
  ConversationMemory memory(16, 100);
  memory.store("small", with_chapter(std::string(40, 's')));
  memory.store("medium", with_chapter(std::string(50, 'm')));
  EXPECT_EQ(memory.size(), 2u);

  memory.store("large", with_chapter(std::string(500, 'l')));
  EXPECT_EQ(memory.size(), 1u);
  EXPECT_TRUE(memory.find("large"));

  // Storing a conversation again replaces it; its old size no longer counts.
  memory.store("large", with_chapter("short"));
  // The total is now 5 + 40 = 45. If the replaced 500 still counted, this store would go over 100
  // and push "large" out.
  memory.store("small", with_chapter(std::string(40, 's')));
  EXPECT_EQ(memory.size(), 2u);
}

// Each case starts from a conversation that already holds a chapter, so a turn that wrongly
// overwrites or clears it shows up. Blank text is ignored even when the turn is marked as a full
// chapter.
TEST(ConversationMemory, ATurnKeepsWhatItBrought) {
  struct Case {
    const char* name;
    std::string text;
    bool full_chapter;
    std::optional<std::string> chapter_after;
    size_t selections_after;
  };
  const std::vector<Case> cases = {
      {"a whole chapter replaces the one before", "Chapter two.", true, "Chapter two.", 0},
      {"a selection stays with its question", "A passage.", false, "Chapter one.", 1},
      {"blank text leaves everything as it was", "  \n", true, "Chapter one.", 0},
      {"no text leaves everything as it was", "", false, "Chapter one.", 0},
  };
  for (const auto& c : cases) {
    Conversation conversation = with_chapter("Chapter one.");
    EditorChatRequest turn;
    turn.text_content = c.text;
    turn.is_full_chapter = c.full_chapter;
    // The turn's own question is the third message, at index 2, and that index is the key its
    // selection is kept under.
    turn.messages = {{"user", "First?"}, {"assistant", "Yes."}, {"user", "Second?"}};
    apply_turn(conversation, turn);
    EXPECT_EQ(conversation.chapter, c.chapter_after) << c.name;
    EXPECT_EQ(conversation.selections.size(), c.selections_after) << c.name;
    if (c.selections_after) {
      EXPECT_EQ(conversation.selections.at(2), c.text) << c.name;
    }
  }
}

// Type and name together identify a chip, so the two called Mara stay apart. The new content takes
// the old chip's place at index 0 instead of moving to the end.
TEST(ConversationMemory, AChipSentAgainReplacesTheOneOfTheSameKindAndName) {
  Conversation conversation;
  conversation.establish({"character", "Mara", "old"});
  conversation.establish({"series_character", "Mara", "series"});
  conversation.establish({"character", "Mara", "new"});
  ASSERT_EQ(conversation.chips.size(), 2u);
  EXPECT_EQ(conversation.chips[0].content, "new");
  EXPECT_EQ(conversation.chips[1].type, "series_character");
}

}  // namespace
}  // namespace tessaly::companion
