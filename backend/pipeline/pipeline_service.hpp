#pragma once
// The pipeline's operations on one project, as the routes call them: the run state and its
// start, advance, override, reset, re-target and brief update, and what a previous run left.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/ai_service.hpp"

namespace tessaly::pipeline {

namespace fs = std::filesystem;
using nlohmann::json;

struct StartRequest {
  std::string project_name;  // "" means the project's title
  std::string instructions;  // "" keeps the stored brief
  std::string mode = "fresh";
};

class PipelineService {
 public:
  explicit PipelineService(ai::AiService& ai) : ai_(ai) {}

  /// The run state the interface reads ({"active": false} without a run), with `running_phase`:
  /// the phase an advance is running now, or null.
  json run_state(const fs::path& root) const;

  /// Asks the running phase to stop: its model call ends, nothing of it is written, and the run
  /// stays at that phase. 409 when no phase is running.
  json cancel_phase(const fs::path& root);

  /// {has_material, chapter_count, critic_count} of what a previous run left in pipeline/.
  json existing_material(const fs::path& root) const;

  /// Starts a run. "fresh" first moves the previous run's files into a dated archive; "revise"
  /// keeps the bible, voice and outline, copies the prose and reviews it will overwrite into the
  /// archive, and revises every chapter. A blank `instructions` keeps the stored brief.
  json start(const fs::path& root, const StartRequest& request);

  /// Runs the current phase and moves the run on. `instructions` that differ from the stored
  /// brief (and from every brief it replaced) are extra direction for this step only; they never
  /// replace the brief. 409 while another advance runs for the project, without a run, for a
  /// complete or halted run, and when the author cancels the phase. Each phase's calls go into
  /// the ledger as "pipeline:<phase>".
  json advance(const fs::path& root, const std::string& instructions,
               const std::function<bool()>& cancelled, const ai::SpendTag& spend);

  json set_override(const fs::path& root, const std::string& phase, std::optional<int> chapter,
                    const std::string& content);

  /// Ends the run: its files go into a dated archive and the run becomes inactive (the brief is
  /// kept for the next start).
  json reset(const fs::path& root);

  /// Re-targets the run. At a book-level phase the chapters start over: their plans, prose and
  /// reviews move into a dated archive instead of being fed back in.
  json rerun(const fs::path& root, const std::string& phase, std::optional<int> chapter);

  /// Replaces the brief (400 when blank); without an active run it is kept for the next start.
  /// 409 while a start, reset, re-target or override is under way (it would be lost).
  json update_instructions(const fs::path& root, const std::string& instructions);

 private:
  ai::AiService& ai_;
};

}  // namespace tessaly::pipeline
