#pragma once
// A partial write of the settings record: every member checked (400/422 naming the field) and
// applied, and the key changes it asks for.
#include <map>
#include <set>
#include <string>

#include "settings/app_settings.hpp"

namespace tessaly::settings {

/// What a write does to the stored keys. A key is bound to the address it was given for, so
/// keys that lose their address go before the record is saved and new keys come after.
struct KeyChanges {
  std::set<std::string> drop;                // provider ids
  std::map<std::string, std::string> typed;  // provider id → the key typed now
};

/// Applies the members present in `patch` to `settings`, checking each first. Throws on the first
/// bad member; callers work on a copy, so nothing is applied then.
KeyChanges apply_patch(AppSettings& settings, const json& patch);

}  // namespace tessaly::settings
