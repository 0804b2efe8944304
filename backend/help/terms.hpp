#pragma once
// The words of a text as the guide index compares them: lower case, common words left out, and
// the usual English endings taken off, so "exporting chapters" meets "export a chapter".
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::help {

/// The index terms of `text`, in order, repeats kept. One linear pass; letters outside ASCII
/// count as word characters and stay as they are.
std::vector<std::string> index_terms(std::string_view text);

/// The stem of one lower-case word ("summaries" → "summary", "saving" → "sav").
std::string stem(std::string_view word);

}  // namespace tessaly::help
