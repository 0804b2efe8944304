/*
 * Asks each family in turn for the key's runner and takes the first that is not null.
 */
#include "pipeline/phases.hpp"

namespace tessaly::pipeline {

PhaseRunner phase_runner(std::string_view key) {
  for (auto family :
       {project_phase_runner, unit_phase_runner, gate_phase_runner, book_phase_runner})
    if (PhaseRunner runner = family(key)) return runner;
  return nullptr;
}

}  // namespace tessaly::pipeline
