#pragma once
// The YAML header of a Markdown file (profiles, notes): the name it gives, and the text after it.
#include <string>
#include <string_view>

namespace tessaly::documents {

struct FrontMatter {
  std::string name;  // the header's "name", else its "title"; "" when neither (or no header)
  std::string body;  // the text after the header (the whole text when there is none)
};

/// Never fails: a header that is not YAML gives no name (its lines still leave the body).
FrontMatter read_front_matter(std::string_view text);

}  // namespace tessaly::documents
