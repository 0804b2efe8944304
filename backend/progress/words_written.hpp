#pragma once
// The words a save added: what the author wrote, not how much the book grew. Each word of the
// new text counts as often as it appears more times than in the old one, so a cut elsewhere
// takes nothing away and a paragraph moved is no new writing.
#include <string_view>

namespace tessaly::progress {

long long words_added(std::string_view before, std::string_view after);

}  // namespace tessaly::progress
