/*
 * Converts a run between RunState and JSON, in a full stored form and a reduced public one.
 * Reading takes each member on its own, so one mistyped value falls back without spoiling the
 * rest, and optional members are written only when set, so their absence reads back as unset. The
 * public form is built from the stored one by removing and replacing parts, so a member added to
 * to_stored_json also reaches the interface unless to_public_json erases it.
 */
#include "pipeline/run_state.hpp"

#include <algorithm>

#include "pipeline/phase_catalog.hpp"

namespace tessaly::pipeline {
namespace {

// T must be bool, an integer type or std::string, as the last branch reads text. The bool test has
// to come first because std::is_integral_v<bool> is true as well.
template <typename T>
T member(const json& object, const char* key, T fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    return it->is_boolean() ? it->get<bool>() : fallback;
  } else if constexpr (std::is_integral_v<T>) {
    // Negative numbers fall back, so a stored current_unit_index of -1 reads as 0 instead of
    // wrapping to a huge size_t; 2.0 falls back too, being a float in JSON.
    return it->is_number_integer() && it->get<long long>() >= 0 ? it->get<T>() : fallback;
  } else {
    return it->is_string() ? it->get<std::string>() : fallback;
  }
}

std::optional<std::string> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<int> optional_chapter(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int>();
}

std::vector<int> int_list(const json& object, const char* key) {
  std::vector<int> out;
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return out;
  for (const auto& item : *it)
    if (item.is_number_integer()) out.push_back(item.get<int>());
  return out;
}

std::vector<std::string> text_list(const json& object, const char* key) {
  std::vector<std::string> out;
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return out;
  for (const auto& item : *it)
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

constexpr size_t kPublicLogEntries = 300;

json step_json(const StepRecord& step) {
  json out = {{"step", step.step},         {"phase", step.phase},     {"outcome", step.outcome},
              {"model", step.model},       {"at", step.at},           {"verdict", step.verdict},
              {"warnings", step.warnings}, {"seconds", step.seconds}, {"usage", step.usage}};
  if (step.chapter) out["chapter"] = *step.chapter;
  return out;
}

StepRecord step_from(const json& item) {
  StepRecord step{member(item, "step", 0),
                  member(item, "phase", std::string()),
                  optional_chapter(item, "chapter"),
                  member(item, "outcome", std::string()),
                  member(item, "model", std::string()),
                  member(item, "at", std::string()),
                  member(item, "verdict", std::string()),
                  text_list(item, "warnings"),
                  0,
                  json::object()};
  if (auto it = item.find("seconds"); it != item.end() && it->is_number())
    step.seconds = std::max(0.0, it->get<double>());
  if (auto it = item.find("usage"); it != item.end() && it->is_object()) step.usage = *it;
  // An entry without a verdict, or with an empty one, takes its outcome, so a step that ended
  // `passed` also has the verdict `passed`; the outcome must have been read first.
  if (step.verdict.empty()) step.verdict = step.outcome;
  return step;
}

}  // namespace

int RunState::current_unit() const {
  if (units.empty()) return 0;
  // The index is not checked against the list when a run is read, so it is held to the last
  // chapter here: units {1, 2, 3} with index 7 give 3. The empty case has to leave earlier, since
  // size() - 1 would wrap.
  return units[std::min(current_unit_index, units.size() - 1)];
}

bool RunState::unit_passed(int unit) const {
  return std::find(passed_units.begin(), passed_units.end(), unit) != passed_units.end();
}

json to_stored_json(const RunState& state) {
  json out = {{"active", state.active},
              {"run_id", state.run_id},
              {"status", state.status},
              {"mode", state.mode},
              {"project_name", state.project_name},
              {"current_phase", state.current_phase},
              {"units", state.units},
              {"current_unit_index", state.current_unit_index},
              {"instructions", state.instructions},
              {"passed_units", state.passed_units},
              {"gate_failures", state.gate_failures},
              {"earlier_briefs", state.earlier_briefs},
              {"steps", state.steps},
              {"started_at", state.started_at},
              {"updated_at", state.updated_at}};
  if (state.last_error) out["last_error"] = *state.last_error;
  if (state.halted) out["halted"] = *state.halted;
  if (const auto& o = state.pending_override) {
    out["pending_override"] = {{"phase", o->phase}, {"content", o->content}};
    if (o->chapter) out["pending_override"]["chapter"] = *o->chapter;
  }
  json history = json::array();
  for (const auto& step : state.history) history.push_back(step_json(step));
  out["history"] = std::move(history);
  return out;
}

RunState from_stored_json(const json& stored) {
  RunState state;
  if (!stored.is_object()) return state;
  state.active = member(stored, "active", false);
  state.run_id = member(stored, "run_id", std::string());
  state.status = member(stored, "status", std::string());
  state.mode = member(stored, "mode", std::string("fresh"));
  state.project_name = member(stored, "project_name", std::string());
  state.current_phase = member(stored, "current_phase", std::string());
  state.units = int_list(stored, "units");
  state.current_unit_index = member(stored, "current_unit_index", size_t{0});
  state.instructions = member(stored, "instructions", std::string());
  state.last_error = optional_text(stored, "last_error");
  state.passed_units = int_list(stored, "passed_units");
  state.halted = optional_text(stored, "halted");
  state.earlier_briefs = text_list(stored, "earlier_briefs");
  // Counts of zero or less are dropped, as a gate with no entry has no failures, and large ones
  // are capped at 1000 while still long long, so the narrowing to int cannot overflow: 5000 reads
  // as 1000.
  if (auto it = stored.find("gate_failures"); it != stored.end() && it->is_object())
    for (const auto& [gate, count] : it->items())
      if (count.is_number_integer() && count.get<long long>() > 0)
        state.gate_failures[gate] =
            static_cast<int>(std::min<long long>(count.get<long long>(), 1000));
  state.steps = member(stored, "steps", 0);
  state.started_at = member(stored, "started_at", std::string());
  state.updated_at = member(stored, "updated_at", std::string());
  // An override needs both its phase and its text; with either missing or mistyped it is dropped
  // whole, while a missing chapter just stays unset.
  if (auto it = stored.find("pending_override"); it != stored.end() && it->is_object()) {
    auto phase = optional_text(*it, "phase");
    auto content = optional_text(*it, "content");
    if (phase && content)
      state.pending_override = {*phase, optional_chapter(*it, "chapter"), *content};
  }
  if (auto it = stored.find("history"); it != stored.end() && it->is_array()) {
    for (const auto& item : *it)
      if (item.is_object()) state.history.push_back(step_from(item));
  }
  return state;
}

json to_public_json(const RunState& state) {
  json out = to_stored_json(state);
  out.erase("history");
  out.erase("earlier_briefs");
  json log = json::array();
  // Keeps the newest entries: with 750 steps the log starts at index 450. The size is compared
  // first because the unsigned subtraction would wrap for a shorter history.
  const size_t first =
      state.history.size() > kPublicLogEntries ? state.history.size() - kPublicLogEntries : 0;
  for (size_t i = first; i < state.history.size(); ++i) log.push_back(step_json(state.history[i]));
  out["log"] = std::move(log);
  // Whenever the state holds an override, to_stored_json has written this object, so the lookup
  // finds it; without the test, operator[] would add a null member and erase would throw on it.
  if (state.pending_override) {
    out["pending_override"].erase("content");
  }
  if (!state.current_phase.empty())
    out["current_phase_label"] = std::string(phase_label(state.current_phase));
  return out;
}

}  // namespace tessaly::pipeline
