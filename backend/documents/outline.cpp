/*
 * Turns the planning form's edit into new outline text while keeping the bytes of what did not
 * change. Reading splits the file into header, preamble and sections for the form. Saving splits
 * it again, compares each piece with the form's, rebuilds those that differ in the file's own line
 * ending and joins the result. Previewing takes the same path under the same folder lock but
 * writes nothing.
 */
#include "documents/outline.hpp"

#include "core/atomic_file.hpp"
#include "core/error.hpp"
#include "documents/document_saves.hpp"
#include "documents/outline_parts.hpp"
#include "documents/storage.hpp"

namespace tessaly::documents {
namespace {

using outline::OutlineParts;
using outline::RawSection;

// The target is an optional inside an optional: left out, the file's value stays; present but
// empty, the target is cleared.
OutlineHeader merged(const OutlineHeader& current, const OutlineEdit& edit) {
  OutlineHeader wanted = current;
  if (edit.target_word_count) wanted.target_word_count = *edit.target_word_count;
  for (const auto& [key, names] : edit.expected) wanted.expected[key] = names;
  if (edit.chapters) wanted.chapters = *edit.chapters;
  return wanted;
}

/// A section as the form left it: untouched parts keep their bytes, changed ones take the file's
/// line ending and keep the blank lines around them.
RawSection rebuilt(const OutlineSection& section, const RawSection* old, bool last,
                   const std::string& newline) {
  if (section.heading.find_first_of("\r\n") != std::string::npos)
    throw core::bad_request("A section heading must be a single line.");
  RawSection out;
  out.heading = section.heading;
  out.heading_line = old && old->heading == section.heading
                         ? old->heading_line
                         : (section.heading.empty() ? "##" : "## " + section.heading) + newline;
  // The form was given form_content of the section, so equality with it means the text was not
  // edited.
  if (old && outline::form_content(*old) == section.content) {
    out.lead = old->lead;
    out.body = old->body;
    out.trail = old->trail;
    return out;
  }
  // A new section gets a blank line under its heading and, unless it is last, one after its body.
  out.lead = old ? old->lead : newline;
  out.body = outline::with_newlines(section.content, newline);
  if (!out.body.empty() && !out.body.ends_with('\n')) out.body += newline;
  out.trail = old ? old->trail : (last ? "" : newline);
  return out;
}

/// Joins the pieces; a piece that ends without a line break gets one before the next piece.
std::string assemble(const OutlineParts& parts) {
  std::string out = parts.bom;
  auto add = [&](const std::string& piece) {
    if (piece.empty()) return;
    // A byte order mark alone does not count as text, so no empty line appears between it and the
    // first piece.
    if (!out.empty() && out != parts.bom && !out.ends_with('\n')) out += parts.newline;
    out += piece;
  };
  if (parts.header) out += parts.header->open + parts.header->yaml + parts.header->close;
  add(parts.preamble);
  for (const auto& section : parts.sections) add(section.raw());
  return out;
}

OutlineParts load_parts(const fs::path& root, bool* exists = nullptr) {
  auto text = core::read_file(outline_path(root));
  if (exists) *exists = text.has_value();
  return outline::split(text.value_or(""));
}

/// The outline's text with the form's edit applied; the caller holds the folder lock.
std::string edited_outline(const fs::path& root, const OutlineEdit& edit) {
  OutlineParts parts = load_parts(root);
  const std::string& newline = parts.newline;

  outline::ParsedHeader current;
  if (parts.header) current = outline::parse_header(parts.header->yaml);
  auto changes = outline::changed_fields(current.fields, merged(current.fields, edit));
  // A file without a header gains one only when some field differs from the defaults.
  if (!changes.empty()) {
    if (!parts.header) parts.header = outline::RawHeader{"---" + newline, "", "---" + newline};
    parts.header->yaml =
        outline::rewrite_header(parts.header->yaml, current.mapping, changes, newline);
  }

  if (edit.preamble != outline::unix_newlines(parts.preamble))
    parts.preamble = outline::with_newlines(edit.preamble, newline);

  std::vector<RawSection> sections;
  for (size_t i = 0; i < edit.sections.size(); ++i) {
    // Sections pair up by position, not by heading. With A, B on disk and N, A, B in the form, N
    // is compared with A, A with B, and the last B counts as new. The form's text wins, but a
    // changed section takes its surrounding blank lines from the old one at its place.
    const RawSection* old = i < parts.sections.size() ? &parts.sections[i] : nullptr;
    sections.push_back(rebuilt(edit.sections[i], old, i + 1 == edit.sections.size(), newline));
  }
  parts.sections = std::move(sections);
  return assemble(parts);
}

}  // namespace

fs::path outline_path(const fs::path& root) { return note_path(root, "outline.md"); }

OutlineDocument read_outline(const fs::path& root) {
  OutlineDocument document;
  OutlineParts parts = load_parts(root, &document.exists);
  if (parts.header) document.header = outline::parse_header(parts.header->yaml).fields;
  document.preamble = outline::unix_newlines(parts.preamble);
  for (const auto& section : parts.sections)
    document.sections.push_back({section.heading, outline::form_content(section)});
  return document;
}

std::string outline_text(const fs::path& root, const OutlineEdit& edit) {
  auto lock = core::lock_folder(root);
  return edited_outline(root, edit);
}

void save_outline(const fs::path& root, const OutlineEdit& edit) {
  // Held from read to write, so the edit applies to the text it replaces. A bad header or heading
  // throws before save_document is called.
  auto lock = core::lock_folder(root);
  save_document(root, DocKind::kNote, "outline.md", edited_outline(root, edit));
}

// load_parts sets present before the header is parsed, so a file with a broken header still counts
// as present, with default fields.
OutlineFacts outline_facts(const fs::path& root) {
  OutlineFacts facts;
  OutlineParts parts = load_parts(root, &facts.present);
  if (!parts.header) return facts;
  try {
    facts.header = outline::parse_header(parts.header->yaml).fields;
    facts.has_frontmatter = true;
  } catch (const core::ApiError&) {
    // An unreadable header counts as none here; the planning screen reports it.
  }
  return facts;
}

}  // namespace tessaly::documents
