#pragma once
// The pipeline's phases in run order: what each is called, whether it runs once or per chapter,
// which model role writes it, and whether the author may re-target the run at it.
#include <span>
#include <string_view>

namespace tessaly::pipeline {

enum class Scope { Project, PerUnit };

/// The pipeline model a phase uses by default. `None` marks the deterministic phases (gates and
/// assembly), which call no model.
enum class ModelRole { Writer, Critic, None };

struct PhaseInfo {
  std::string_view key;
  std::string_view label;
  Scope scope;
  ModelRole default_role;
  bool rerunnable;  // the author may re-target the run at it
};

/// Every phase, in run order.
std::span<const PhaseInfo> phase_catalog();

/// The phase with this key, or nullptr.
const PhaseInfo* find_phase(std::string_view key);

/// Exactly architect, writer, critics, editorial and verify_unit; unknown keys count as project
/// phases.
bool is_per_unit(std::string_view key);

/// The display label of a phase, or the key itself when it is not in the catalogue.
std::string_view phase_label(std::string_view key);

/// Position in run order, or -1.
int phase_position(std::string_view key);

}  // namespace tessaly::pipeline
