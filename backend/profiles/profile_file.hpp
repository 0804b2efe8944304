#pragma once
// One profile as a Markdown file an author can read and edit by hand:
//
//   ---
//   name: "Kael"
//   role: "protagonist"
//   status: "active"
//   tags: ["strategist", "guarded"]
//   type: "character"
//   (every further record member)
//   trait_ids: {physical_traits: ["…", "…"]}
//   ---
//
//   ## Overview
//
//   Prose as written.
//
//   ## Physical Traits
//
//   - Height [core]: Tall and broad-shouldered,
//     a description may run over several lines.
//
//   ### AI Summary
//
//   The section's summary.
//
//   # Full AI Summary
//
//   The whole-profile summary.
//
// Writing a record and reading the file back gives the identical record.
#include <string>
#include <string_view>

#include "profiles/front_matter.hpp"
#include "profiles/profile_record.hpp"

namespace tessaly::profiles {

/// The largest profile file the reader reads, and so the largest the writer writes.
constexpr size_t kMaxProfileFileBytes = 4u << 20;

std::string write_profile_file(const ProfileRecord& record);

/// The file text for `record`, checked with the reader: 422 naming the member when the file
/// would not read back as the identical record (too large, front matter past the reader's
/// limits), so a save never replaces a good file with one that cannot be opened.
std::string write_checked_profile_file(const ProfileRecord& record);

/// Reads a profile file of `type` stored as `filename`. Trait blocks without a stored id get a
/// fresh one. Throws ProfileFormatError when the text is not a profile.
ProfileRecord read_profile_file(std::string_view text, const ProfileType& type,
                                std::string filename);

/// The `type` member of a profile file's front matter ("" when it has none). Throws
/// ProfileFormatError like read_profile_file.
std::string declared_type(std::string_view text);

}  // namespace tessaly::profiles
