/*
 * Identifies a text by a hash of its bytes and uses that to refuse saves based on an outdated
 * copy.
 */
#include "documents/versions.hpp"

#include <fmt/core.h>
#include <xxhash.h>

#include "core/error.hpp"

namespace tessaly::documents {

std::string content_version(std::string_view bytes) {
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  // Both halves are zero-padded to 16 digits, so a version is always 32 characters long.
  return fmt::format("{:016x}{:016x}", hash.high64, hash.low64);
}

void require_base_version(const std::optional<std::string>& current,
                          const std::optional<std::string>& base_version, std::string changed,
                          std::string gone, nlohmann::json more) {
  // A caller that sends no base version skips the check.
  if (!base_version) return;
  if (current && content_version(*current) == *base_version) return;
  nlohmann::json members =
      current ? nlohmann::json{{"version", content_version(*current)}, {"content", *current}}
              : nlohmann::json{{"version", nullptr}, {"content", nullptr}};
  // update() overwrites, so a key in `more` replaces one of the same name.
  members.update(more);
  throw core::conflict(current ? std::move(changed) : std::move(gone))
      .with_members(std::move(members));
}

}  // namespace tessaly::documents
