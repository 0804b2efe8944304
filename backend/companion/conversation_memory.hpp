#pragma once
// What each Writing Companion conversation has already given the AI: the chapter, the attached
// chips and the selections its questions came with. The interface sends each piece once per
// conversation; this memory puts it back into every later turn's prompt. It lives in memory only
// and is bounded: the least recently used conversations are dropped first.
#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/prompt.hpp"

namespace tessaly::companion {

struct Conversation {
  /// The whole chapter most recently sent (a newly opened chapter replaces the one before).
  std::optional<std::string> chapter;
  /// Chips sent so far, in the order they arrived, one per identity key (type ":" name).
  std::vector<ai::ContextChip> chips;
  /// Selected passages, by the number (from 1) of the author's message they were sent with.
  std::map<size_t, std::string> selections;

  /// Adds a chip, or replaces the one with the same identity key.
  void establish(ai::ContextChip chip);
  size_t bytes() const;
};

class ConversationMemory {
 public:
  static constexpr size_t kDefaultConversations = 16;
  static constexpr size_t kDefaultBytes = 64u << 20;

  explicit ConversationMemory(size_t max_conversations = kDefaultConversations,
                              size_t max_bytes = kDefaultBytes);
  ConversationMemory(const ConversationMemory&) = delete;
  ConversationMemory& operator=(const ConversationMemory&) = delete;

  /// The conversation as last stored, now the most recently used; nullopt when it is not kept
  /// (never begun, or dropped to make room).
  std::optional<Conversation> find(const std::string& id);
  /// Keeps the conversation as the most recently used; drops the least recently used others while
  /// there are too many or they hold too much text (the newest is always kept).
  void store(const std::string& id, Conversation conversation);
  size_t size() const;

 private:
  struct Entry {
    std::string id;
    Conversation conversation;
    size_t bytes = 0;
  };

  void drop_oldest_beyond_bounds();

  mutable std::mutex mutex_;
  size_t max_conversations_;
  size_t max_bytes_;
  size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace tessaly::companion
