#pragma once
// The run's chapter list: read from the bible (or the editorial lock), written as JSON for the
// pipeline and as Markdown for the author.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "pipeline/artifacts.hpp"

namespace tessaly::pipeline {

inline constexpr int kDefaultChapterWords = 2500;
inline constexpr size_t kMaxChapters = 100;

struct ChapterOutline {
  int number = 0;
  std::string title;
  std::string summary;
  int target_words = kDefaultChapterWords;
};

using Outline = std::vector<ChapterOutline>;

/// A chapter list from a model's JSON answer: the objects of `chapters` that have a title, in
/// order, numbered from 1 (at most kMaxChapters).
Outline outline_from_json(const json& chapters);

/// A chapter list the author wrote: "### Title" headings (the text under each is its summary)
/// or numbered lines ("1. Title — summary", "2. Title: summary").
Outline outline_from_markdown(std::string_view text);

/// {"chapters": [{number, title, summary, target_words}, ...]}
json outline_to_json(const Outline& outline);

/// The chapter list as Markdown under `heading`.
std::string outline_markdown(const Outline& outline, std::string_view heading);

/// The locked outline once the editorial lock has run, else the bible's; empty when neither.
Outline load_outline(const Artifacts& files);

std::vector<int> unit_numbers(const Outline& outline);

/// The chapter with this number, or nullptr.
const ChapterOutline* find_chapter(const Outline& outline, int number);

/// A target word count as a model or the author gave it, clamped to a sane range.
int clamp_words(long long words);

}  // namespace tessaly::pipeline
