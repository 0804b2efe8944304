#pragma once
// The extras the Markdown and plain-text exports can append, as Markdown sections:
// "# Chapter Summaries", "# Scene Summaries", "# Notes" and "# Profiles".
#include <filesystem>
#include <string>
#include <string_view>

#include "export/book.hpp"

namespace tessaly::exports {

std::string extras_markdown(const fs::path& root, const Book& book, const Extras& extras);

}  // namespace tessaly::exports
