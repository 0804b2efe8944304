#pragma once
// The three Smart Advisor passes and the subcategories each one looks for.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::advisor {

struct Pass {
  std::string_view key;          // "readability"
  std::string_view review_goal;  // what the prompt asks the model to review the text for
  std::span<const std::string_view> subcategories;  // keys, in display order
};

/// The pass with this key, or nullptr.
const Pass* find_pass(std::string_view key);

/// The pass's subcategories among `requested`, in the requested order, each once; keys the pass
/// does not have are left out.
std::vector<std::string> chosen_subcategories(const Pass& pass,
                                              const std::vector<std::string>& requested);

/// True when `chosen` holds every subcategory of the pass.
bool is_full_set(const Pass& pass, const std::vector<std::string>& chosen);

/// `key` as a subcategory key of the pass, from the looser spellings models use ("Grammar",
/// "character consistency", "POV"); "" when it names none of them.
std::string normalised_subcategory(const Pass& pass, std::string_view key);

}  // namespace tessaly::advisor
