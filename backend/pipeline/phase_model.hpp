#pragma once
// How a phase talks to its model: the model the author's routing chooses, one system text that
// carries the pipeline's role, the phase's job, the content mode, the story and the creative
// brief, and plain or JSON requests on top of it.
#include <optional>
#include <string>
#include <string_view>

#include "pipeline/phase_context.hpp"
#include "settings/app_settings.hpp"

namespace tessaly::pipeline {

/// A pipeline prompt template ("bible_system", "critics/show"). Throws std::logic_error when
/// there is none: a missing template is a build fault.
std::string_view pipeline_prompt(std::string_view name);

/// The model a phase asks for: `writer_model` or `critic_model` as `model_routing` assigns the
/// phase ("writer", "critic"; anything else means the phase's default role). nullopt when that
/// model is blank, so the project's and then the global default apply.
std::optional<std::string> routed_model(const settings::AppSettings& settings,
                                        std::string_view phase);

/// The system text: the role (a template), `instructions`, the content mode's rules, the story
/// context, the creative brief and this step's direction.
std::string pipeline_system_text(const projects::ProjectMeta& meta, std::string_view instructions,
                                 std::string_view brief, std::string_view direction,
                                 std::string_view role_template = "role");

/// One phase's conversation partner.
class PhaseModel {
 public:
  /// Chooses and checks the model for `phase` (400 when none can run) and builds the system
  /// text around the phase's `instructions`.
  PhaseModel(PhaseContext& ctx, std::string_view phase, std::string_view instructions);

  /// Asks for JSON (one repair retry; 502 when still none). A reply this step already paid for
  /// is used again instead of asking.
  json ask_json(const std::string& user);
  /// Asks for text; one code fence around the whole answer is removed.
  std::string ask_text(const std::string& user);

  /// Bounds the length of each answer (in tokens).
  void limit_answer(int max_tokens) { target_.max_tokens = max_tokens; }

  const std::string& model_id() const { return target_.model.model_id; }

 private:
  template <typename Ask>
  json paid_or_asked(const std::string& user, Ask ask);

  PhaseContext& ctx_;
  ai::AiTarget target_;
  std::string system_;
};

}  // namespace tessaly::pipeline
