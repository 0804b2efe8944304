#pragma once
// Hidden traits are the author's private notes about a character: they never reach a provider.
// The filter applies to profile material only (a profile's context text, a profile chip, the
// fields of a profile record), never to manuscript prose, notes or chat messages, which may say
// "[hidden]" for reasons of their own.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaly::ai {

/// Removes from profile text every hidden trait entry: a trait line ("- Name [hidden]: …", any
/// letter case, any depth), every line indented deeper than it (its description, whatever it
/// says), and whatever else follows up to the next trait line, the next "## " heading or the end
/// (blank lines just before that stay), and every YAML-style list item whose
/// own `importance` key is `hidden`. One pass over the lines: any length of text is safe.
std::string strip_hidden_traits(std::string_view profile_text);

/// The same for a structured profile record: list entries whose "importance" is "hidden" are
/// dropped and every text member is filtered as above.
void strip_hidden_traits(nlohmann::json& record);

}  // namespace tessaly::ai
