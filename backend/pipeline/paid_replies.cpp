/*
 * Keeps a step's replies in one JSON file so that the same request can be answered again without a
 * new call. The constructor loads stored replies if their run, step, phase and unit match the
 * current ones; find looks them up by key_of's hash, keep adds one and rewrites the file, and
 * clear deletes it.
 */
#include "pipeline/paid_replies.hpp"

#include "core/log.hpp"
#include "documents/versions.hpp"

namespace tessaly::pipeline {
namespace {

constexpr std::string_view kPartial = "partial/replies.json";

json step_of(const RunState& state, int unit) {
  return {{"run_id", state.run_id},
          {"step", state.steps},
          {"phase", state.current_phase},
          {"unit", unit}};
}

}  // namespace

PaidReplies::PaidReplies(const Artifacts& files, const RunState& state, int unit)
    : files_(files), record_(step_of(state, unit)) {
  record_["replies"] = json::object();
  auto stored = files.read_json(kPartial);
  if (!stored || !stored->is_object()) return;
  // One differing field is enough to start empty; a missing field reads as null.
  for (const char* key : {"run_id", "step", "phase", "unit"})
    if (stored->value(key, json()) != record_[key]) return;
  if (auto it = stored->find("replies"); it != stored->end() && it->is_object())
    record_["replies"] = *it;
}

std::string PaidReplies::key_of(std::string_view model, std::string_view system,
                                std::string_view user) {
  std::string all;
  all.reserve(model.size() + system.size() + user.size() + 2);
  // Model and both prompts all enter the key, so changing any of them misses the stored reply.
  all.append(model).append("\n").append(system).append("\n").append(user);
  return documents::content_version(all);
}

std::optional<json> PaidReplies::find(const std::string& key) const {
  const json& replies = record_["replies"];
  auto it = replies.find(key);
  if (it == replies.end()) return std::nullopt;
  return *it;
}

void PaidReplies::keep(const std::string& key, const json& reply) {
  // Stored in memory first: if the write fails, the error is logged and find still returns the
  // reply from this object.
  record_["replies"][key] = reply;
  try {
    files_.write_json(kPartial, record_);
  } catch (const std::exception& error) {
    core::log_error("pipeline: could not keep a paid reply: {}", error.what());
  }
}

void PaidReplies::clear() {
  try {
    files_.remove(kPartial);
  } catch (const std::exception& error) {
    core::log_error("pipeline: could not remove the kept replies: {}", error.what());
  }
}

}  // namespace tessaly::pipeline
