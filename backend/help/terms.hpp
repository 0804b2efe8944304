#pragma once
// The words of a question that are worth looking up in the guide: lower case, common words left
// out. The guide index meets them across their endings ("exporting chapters" meets "export a
// chapter").
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::help {

/// The words of `text`, in order, repeats kept. One linear pass; letters outside ASCII count as
/// word characters and stay as they are.
std::vector<std::string> question_words(std::string_view text);

}  // namespace tessaly::help
