#pragma once
// The model replies a phase has already paid for, kept as each one arrives
// (pipeline/partial/replies.json), so a phase that fails or is cancelled part-way resumes from
// the first call it has no reply for instead of paying for the others again.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "pipeline/artifacts.hpp"
#include "pipeline/run_state.hpp"

namespace tessaly::pipeline {

class PaidReplies {
 public:
  /// The replies kept for this step of this run (the same run, step count, phase and chapter);
  /// none when the file belongs to another step.
  PaidReplies(const Artifacts& files, const RunState& state, int unit);

  /// The key of one request: its model and its whole conversation.
  static std::string key_of(std::string_view model, std::string_view system, std::string_view user);

  std::optional<json> find(const std::string& key) const;
  /// Keeps a reply at once (atomic write); a failure to keep it is logged, never thrown.
  void keep(const std::string& key, const json& reply);
  /// The step finished: its replies are no longer needed.
  void clear();

 private:
  const Artifacts& files_;
  json record_;
};

}  // namespace tessaly::pipeline
