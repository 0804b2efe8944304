#include "help/offline_answer.hpp"

#include <fmt/core.h>

#include "core/text.hpp"

namespace tessaly::help {
namespace {

// How much of one section is quoted, and how many sections, so the answer fits the small window.
constexpr size_t kQuoteLimit = 1200;
constexpr size_t kQuotedSections = 2;

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

/// One line without its Markdown marks: "## " heading markers, "**", "`", and "[text](target)"
/// written as the text alone.
std::string plain_line(std::string_view line) {
  size_t hashes = 0;
  while (hashes < line.size() && line[hashes] == '#') ++hashes;
  if (hashes > 0 && hashes <= 6 && hashes < line.size() && line[hashes] == ' ')
    line.remove_prefix(hashes + 1);

  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '`') continue;
    if (c == '*' && i + 1 < line.size() && line[i + 1] == '*') {
      ++i;
      continue;
    }
    if (c == ']' && i + 1 < line.size() && line[i + 1] == '(') {
      const size_t close = line.find(')', i + 2);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    if (c == '[' && line.find("](", i) != std::string_view::npos) continue;
    out.push_back(c);
  }
  return out;
}

/// A line that begins a block of its own: a heading, a list item, a quote or a table row.
bool starts_block_line(std::string_view line) {
  if (line.starts_with('#') || line.starts_with('>') || line.starts_with('|')) return true;
  if (line.starts_with("- ") || line.starts_with("* ") || line.starts_with("+ ")) return true;
  size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  return digits > 0 && line.substr(digits).starts_with(". ");
}

}  // namespace

std::string plain_text(std::string_view markdown) {
  std::string out;
  bool joinable = false;  // the last line written is paragraph text that the next line continues
  size_t pos = 0;
  while (pos <= markdown.size()) {
    size_t end = markdown.find('\n', pos);
    if (end == std::string_view::npos) end = markdown.size();
    const std::string_view raw = markdown.substr(pos, end - pos);
    pos = end + 1;
    if (raw.starts_with("```") || raw.starts_with("~~~")) continue;
    const std::string_view line = core::trim_view(raw);
    if (line.empty()) {
      out += "\n";
      joinable = false;
      continue;
    }
    // Lines wrapped in the source join up again, so the small chat window wraps them itself.
    if (joinable && !starts_block_line(line)) out.back() = ' ';
    out += plain_line(line);
    out += '\n';
    joinable = !line.starts_with('#') && !line.starts_with('|');
  }
  return core::trimmed(out);
}

std::string shortened(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::string_view head = text.substr(0, limit);
  for (std::string_view boundary : {"\n\n", "\n", " "}) {
    const size_t at = head.rfind(boundary);
    if (at != std::string_view::npos && at > limit / 2) {
      head = head.substr(0, at);
      break;
    }
  }
  // Never end inside a UTF-8 character: the byte after the cut must start one.
  while (!head.empty() && is_continuation_byte(text[head.size()])) head.remove_suffix(1);
  return core::trimmed(head) + " …";
}

std::string offline_answer(const GuideIndex& guide, const std::vector<size_t>& sections,
                           std::string_view note) {
  std::string out;
  if (sections.empty()) {
    std::string pages;
    std::string_view last_page;
    for (const auto& section : guide.sections()) {
      if (section.page == last_page) continue;  // a page's sections stand together
      pages += (pages.empty() ? "" : ", ") + section.page;
      last_page = section.page;
    }
    out = fmt::format(
        "I could not find that in the Tessaly guide. It covers: {}.\n\nTry asking with the name of "
        "a screen or a button, for example \"How do I export to EPUB?\".",
        pages);
  } else {
    out = "From the Tessaly guide:";
    size_t quoted = 0;
    for (size_t index : sections) {
      if (quoted++ == kQuotedSections) break;
      const auto& section = guide.sections().at(index);
      out += fmt::format("\n\n{}\n{}", section.title(),
                         shortened(plain_text(section.text), kQuoteLimit));
    }
  }
  out += "\n\n";
  out += note;
  return out;
}

std::string unconfigured_note(std::string_view reason) {
  std::string note =
      "Note: an AI answer needs a configured model, so this answer quotes the guide instead.";
  if (reason.empty()) {
    note +=
        " Choose a Default Model under ⚙ Settings (API & Model Selection); a local Ollama or LM "
        "Studio model works without a key.";
  } else {
    note += fmt::format(" {}", reason);
  }
  return note;
}

std::string provider_failed_note(std::string_view reason) {
  return fmt::format(
      "Note: the AI model did not answer, so this answer quotes the guide instead ({}). An AI "
      "answer needs a configured model that can be reached; check it under ⚙ Settings.",
      core::trim_view(reason));
}

}  // namespace tessaly::help
