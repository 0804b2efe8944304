/*
 * Holds the fixed table of phases and answers lookups on it by key. The order of the rows is the
 * run order, so a row's index doubles as its position. An unknown key is an ordinary answer here,
 * not an error: a null pointer, false, the key itself or -1.
 */
#include "pipeline/phase_catalog.hpp"

#include <array>

namespace tessaly::pipeline {
namespace {

using enum Scope;

// A row added without raising the 11 does not compile; a row removed without lowering it leaves a
// last entry with an empty key.
constexpr std::array<PhaseInfo, 11> kPhases{{
    {"bible", "Bible (concept / outline / format)", Project, ModelRole::Writer, true},
    {"voice", "Voice selection", Project, ModelRole::Writer, true},
    {"editorial_lock", "Editorial review + outline lock", Project, ModelRole::Writer, true},
    {"architect", "Architect (per-unit plan)", PerUnit, ModelRole::Writer, true},
    {"writer", "Prose writer (draft)", PerUnit, ModelRole::Writer, true},
    {"critics", "Critics (show/voice/palette/continuity/naturalism)", PerUnit, ModelRole::Critic,
     true},
    {"editorial", "Editorial eval (per unit)", PerUnit, ModelRole::Critic, true},
    {"verify_unit", "Verify (per-unit gate)", PerUnit, ModelRole::None, false},
    {"assemble", "Assemble manuscript", Project, ModelRole::None, false},
    {"adversarial", "Adversarial read (full manuscript)", Project, ModelRole::Writer, false},
    {"finalize", "Finalize (the gate)", Project, ModelRole::None, false},
}};

}  // namespace

std::span<const PhaseInfo> phase_catalog() { return kPhases; }

const PhaseInfo* find_phase(std::string_view key) {
  for (const auto& phase : kPhases)
    if (phase.key == key) return &phase;
  return nullptr;
}

bool is_per_unit(std::string_view key) {
  const PhaseInfo* phase = find_phase(key);
  return phase && phase->scope == PerUnit;
}

std::string_view phase_label(std::string_view key) {
  const PhaseInfo* phase = find_phase(key);
  // For an unknown key the view points at the caller's own string and is valid only as long as
  // that string.
  return phase ? phase->label : key;
}

int phase_position(std::string_view key) {
  for (size_t i = 0; i < kPhases.size(); ++i)
    if (kPhases[i].key == key) return static_cast<int>(i);
  return -1;
}

}  // namespace tessaly::pipeline
