#pragma once
#include "ai/ai_service.hpp"
#include "companion/conversation_memory.hpp"
#include "core/http_api.hpp"

namespace tessaly::companion {

/// The Writing Companion's chat (/api/ai/editor-chat).
void register_routes(core::HttpApi& api, ai::AiService& ai, ConversationMemory& memory);

}  // namespace tessaly::companion
