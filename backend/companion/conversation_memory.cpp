/*
 * Remembers recent conversations in memory, bounded by count and by bytes. A list holds the
 * entries with the most recently used first, and an index maps each id to its list node; both
 * change together under one mutex. find returns a copy, so changes to it are kept only if the
 * caller passes them to store.
 */
#include "companion/conversation_memory.hpp"

#include <algorithm>

namespace tessaly::companion {
namespace {

bool same_chip(const ai::ContextChip& a, const ai::ContextChip& b) {
  return a.type == b.type && a.name == b.name;
}

}  // namespace

// A chip with the same type and name is replaced in place, keeping its position even if the
// content differs.
void Conversation::establish(ai::ContextChip chip) {
  auto it = std::find_if(chips.begin(), chips.end(),
                         [&](const ai::ContextChip& known) { return same_chip(known, chip); });
  if (it == chips.end())
    chips.push_back(std::move(chip));
  else
    *it = std::move(chip);
}

size_t Conversation::bytes() const {
  size_t total = chapter ? chapter->size() : 0;
  for (const auto& chip : chips) total += chip.type.size() + chip.name.size() + chip.content.size();
  for (const auto& [turn, text] : selections) total += text.size();
  return total;
}

ConversationMemory::ConversationMemory(size_t max_conversations, size_t max_bytes)
    : max_conversations_(std::max<size_t>(1, max_conversations)), max_bytes_(max_bytes) {}

std::optional<Conversation> ConversationMemory::find(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = index_.find(id);
  if (it == index_.end()) return std::nullopt;
  // Splicing moves the node without invalidating iterators, so the index stays correct.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->conversation;
}

void ConversationMemory::store(const std::string& id, Conversation conversation) {
  std::lock_guard lock(mutex_);
  if (auto it = index_.find(id); it != index_.end()) {
    bytes_ -= it->second->bytes;
    entries_.erase(it->second);
    index_.erase(it);
  }
  // Measured before the move below empties the conversation.
  const size_t bytes = conversation.bytes();
  entries_.push_front({id, std::move(conversation), bytes});
  index_[id] = entries_.begin();
  bytes_ += bytes;
  drop_oldest_beyond_bounds();
}

size_t ConversationMemory::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void ConversationMemory::drop_oldest_beyond_bounds() {
  // The newest entry always stays, even if it exceeds the byte limit alone. Callers must already
  // hold the mutex.
  while (entries_.size() > 1 && (entries_.size() > max_conversations_ || bytes_ > max_bytes_)) {
    bytes_ -= entries_.back().bytes;
    index_.erase(entries_.back().id);
    entries_.pop_back();
  }
}

}  // namespace tessaly::companion
