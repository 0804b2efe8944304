#pragma once
// The issues of a pass: read leniently from a model's JSON, each quote checked against the text
// that was reviewed (repaired or dropped when it does not match), and counted for the log.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "advisor/passes.hpp"

namespace tessaly::advisor {

/// `AdvisorIssue` as the interface reads it.
struct AdvisorIssue {
  std::string id;
  std::string quote;  // an exact passage of the reviewed text
  size_t at = 0;      // where the quote starts in the reviewed text, in UTF-16 code units
  std::string severity;
  std::string category;
  std::string explanation;
  std::vector<std::string> suggestions;

  nlohmann::json to_json() const;
};

/// What happened to the issues a model sent.
struct IssueTally {
  size_t received = 0;
  size_t exact = 0;       // found as quoted, or with other white space
  size_t repaired = 0;    // quote replaced by the one passage it plausibly means
  size_t elided = 0;      // quote cut with "...": the passage is marked, nothing offered to replace it
  size_t unmatched = 0;   // dropped: the quote matches nothing, or several passages alike
  size_t malformed = 0;   // dropped: not an issue object, no quote, or a subcategory not asked for
  size_t duplicates = 0;  // dropped: the same passage and subcategory again

  void add(const IssueTally& other);
};

/// The first of `keys` that holds a text in an object of a model's reply, trimmed; "" when none
/// does (a member of another type counts as absent: a model's slip costs that member only).
std::string reply_text(const nlohmann::json& object, std::initializer_list<std::string_view> keys);

/// The list of issues in a model's reply: {"issues": [...]}, a bare list, or an object whose one
/// list member holds them. nullopt when the reply holds no such list.
std::optional<nlohmann::json> issue_list(const nlohmann::json& reply);

/// The usable issues of `list` about `text`, for the `chosen` subcategories of `pass`, without
/// ids. Every quote is an exact passage of `text` afterwards, found `at` from its start plus
/// `offset` (the start of `text` in the whole reviewed text, in UTF-16 code units).
std::vector<AdvisorIssue> checked_issues(const nlohmann::json& list, std::string_view text,
                                         size_t offset,
                                         const Pass& pass, const std::vector<std::string>& chosen,
                                         IssueTally& tally);

/// Gives each issue the id "<pass>-<n>", counting from 1, and drops repeats of an earlier
/// issue's passage (the same text at the same place) and subcategory.
void number_issues(std::vector<AdvisorIssue>& issues, const Pass& pass, IssueTally& tally);

}  // namespace tessaly::advisor
