#pragma once
// What a pipeline run will roughly cost before it runs: each phase's requests sized from the
// outline's chapters and their word targets (a stated book when no outline exists yet), priced
// with the model each phase runs on.
#include <filesystem>

#include <nlohmann/json.hpp>

#include "ai/ai_service.hpp"

namespace tessaly::pipeline {

/// Chapters assumed before the bible has written an outline.
inline constexpr int kAssumedChapters = 12;

/// {phases: [{phase, label, model, calls, prompt_tokens, completion_tokens, cost_usd, local}],
/// total: {calls, prompt_tokens, completion_tokens, cost_usd}, chapters, words, from_outline,
/// assumption}. The phases still to run of an active run, else a whole run; a phase whose model
/// is not set up has `model` null and an unknown price.
nlohmann::json estimate_run(ai::AiService& ai, const std::filesystem::path& root);

}  // namespace tessaly::pipeline
