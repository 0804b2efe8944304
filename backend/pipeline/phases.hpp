#pragma once
// The phases by family; phase_runner() (phase_context.hpp) picks among them.
#include <string_view>

#include "pipeline/phase_context.hpp"

namespace tessaly::pipeline {

PhaseRunner project_phase_runner(std::string_view key);  // bible, voice, editorial_lock
PhaseRunner unit_phase_runner(std::string_view key);     // architect, writer, critics, editorial
PhaseRunner critics_phase_runner(std::string_view key);  // critics
PhaseRunner gate_phase_runner(std::string_view key);     // verify_unit, finalize
PhaseRunner book_phase_runner(std::string_view key);     // assemble, adversarial

}  // namespace tessaly::pipeline
