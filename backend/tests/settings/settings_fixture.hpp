#pragma once
// Editing the settings' provider list as the interface does: the whole list, one entry changed.
#include <string>

#include <nlohmann/json.hpp>

namespace tessaly::testing {

/// The list with the entry whose id is `id` updated by `changes`.
inline nlohmann::json providers_with(nlohmann::json providers, const std::string& id,
                                     const nlohmann::json& changes) {
  for (auto& p : providers)
    if (p["id"] == id) p.update(changes);
  return providers;
}

}  // namespace tessaly::testing
