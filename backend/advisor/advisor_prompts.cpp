/*
 * Looks up the advisor's embedded templates by name, and readies a request by choosing its model
 * and building its system text around the project's story.
 */
#include "advisor/advisor_prompts.hpp"

#include "advisor/advisor_prompt_texts.hpp"
#include "ai/prompt.hpp"
#include "projects/project_meta.hpp"

namespace tessaly::advisor {

std::string_view advisor_prompt(std::string_view name) {
  return ai::find_template(embedded::kTexts, name);
}

AdvisorCall start_call(ai::AiService& ai, ai::SpendTag spend, std::string_view system_template,
                       const std::optional<std::filesystem::path>& root,
                       const std::optional<std::string>& model, const std::string& content_mode) {
  // Without a root both stay empty, so the system text is built on a blank story and prepare()
  // gets no project model.
  ai::StoryContext story;
  std::optional<std::string> project_model;
  if (root) {
    const projects::ProjectMeta meta = projects::read_meta(*root);
    story = {meta.title, meta.story_type, meta.genre, meta.tone, meta.description};
    project_model = meta.default_model;
  }
  ai::AiTarget target = ai.prepare(std::move(spend), model, project_model, content_mode);
  return {std::move(target),
          ai::system_prompt(advisor_prompt(system_template), content_mode, story)};
}

}  // namespace tessaly::advisor
