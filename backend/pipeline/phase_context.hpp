#pragma once
// What a phase is given when it runs, and what it hands back to the run.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai_service.hpp"
#include "pipeline/artifacts.hpp"
#include "pipeline/paid_replies.hpp"
#include "pipeline/run_machine.hpp"
#include "pipeline/run_state.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::pipeline {

struct PhaseContext {
  ai::AiService& ai;
  Artifacts files;
  projects::ProjectMeta meta;
  RunState state;  // as it was when the advance began
  int unit = 0;    // the chapter of a per-unit phase
  /// Extra direction sent with this advance, beyond the stored brief ("" when none).
  std::string direction;
  /// The author's own text for this phase, used instead of the model.
  std::optional<std::string> override_text;
  std::function<bool()> cancelled;
  /// Replies this step already paid for (a phase that failed part-way runs again from them).
  PaidReplies* paid = nullptr;
  /// What this step's model calls cost so far, failed ones included.
  ai::AiUsage usage{};
  ai::SpendTag spend;  // the ledger's project and the author's yes past the budget
};

struct PhaseRun {
  PhaseOutcome outcome;
  json result = json::object();  // what the advance reply carries as `result`
  std::string model_used;        // "" when no model was called
  std::string verdict{};         // for the step log; "" means the outcome's name
  std::vector<std::string> warnings{};
};

using PhaseRunner = PhaseRun (*)(PhaseContext&);

/// The function that performs a phase of the catalogue.
PhaseRunner phase_runner(std::string_view key);

}  // namespace tessaly::pipeline
