#pragma once
// The answer given without an AI model: the best guide sections quoted under their titles, and a
// note saying why no model answered.
#include <string>
#include <string_view>
#include <vector>

#include "help/guide_index.hpp"

namespace tessaly::help {

/// The Markdown of a guide section as plain text for the chat window: emphasis and code marks
/// and link targets dropped, headings and list markers kept as text.
std::string plain_text(std::string_view markdown);

/// `text` cut to at most `limit` bytes at a paragraph, line or word boundary, with "…" when cut.
std::string shortened(std::string_view text, size_t limit);

/// The reply: the chosen sections quoted (best first), or, when none matched, the guide's topics;
/// then the note.
std::string offline_answer(const GuideIndex& guide, const std::vector<size_t>& sections,
                           std::string_view note);

/// The note when no model is chosen or none can be reached; `reason` is the routing's own text
/// (empty when simply no default model is set).
std::string unconfigured_note(std::string_view reason);

/// The note when the model was asked and failed; `reason` is the provider's failure text.
std::string provider_failed_note(std::string_view reason);

}  // namespace tessaly::help
