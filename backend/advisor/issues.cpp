/*
 * Turns a model's loosely shaped JSON into issues that point at real passages. issue_list() finds
 * the array in a reply, checked_issues() reads its entries, ties each quote to the text and fills
 * the tally, and number_issues() drops repeats and gives out ids once the issues of all parts are
 * together. An unusable entry is counted and skipped, so it does not cost the others. Text members
 * are read through reply_text(), which lets callers accept several names for the same thing.
 */
#include "advisor/issues.hpp"

#include <algorithm>
#include <set>
#include <tuple>

#include <fmt/core.h>

#include "advisor/quote_match.hpp"
#include "core/error.hpp"
#include "core/json_fields.hpp"
#include "core/text.hpp"

namespace tessaly::advisor {
namespace {

using nlohmann::json;

// A reply with more issues than this per part is not a review any more; the rest are left out.
constexpr size_t kMaxIssuesPerList = 100;

/// A suggestion is a text, or an object holding one ({"text": "..."}).
std::string suggestion_text(const json& entry) {
  if (entry.is_string()) return core::trimmed(entry.get<std::string>());
  if (entry.is_object()) return reply_text(entry, {"text", "replacement", "suggestion"});
  return {};
}

// Gathers suggestions in the order found, first from the list, then from a lone "suggestion" or
// "replacement": the list ["a", "a"] with the suggestion "b" gives a, b.
std::vector<std::string> suggestions_of(const json& item, std::string_view quote) {
  std::vector<std::string> out;
  auto keep = [&](std::string text) {
    // A "replacement" equal to the passage changes nothing.
    if (!text.empty() && text != quote && std::find(out.begin(), out.end(), text) == out.end())
      out.push_back(std::move(text));
  };
  std::optional<json> list;
  // An ApiError leaves `list` empty; if the member is there all the same, it is read below as a
  // single suggestion.
  try {
    list = core::optional_array(item, "suggestions");
  } catch (const core::ApiError&) {
  }
  // The contains() test has to come before the lookup: operator[] on a const json object needs the
  // key to exist.
  if (list)
    for (const auto& entry : *list) keep(suggestion_text(entry));
  else if (item.contains("suggestions"))
    keep(suggestion_text(item["suggestions"]));
  keep(reply_text(item, {"suggestion", "replacement"}));
  return out;
}

// The word is lowered but not held to a fixed set: "Major" becomes "major", and a missing one
// becomes "suggestion".
std::string severity_of(const json& item) {
  std::string severity = reply_text(item, {"severity", "type"});
  std::transform(severity.begin(), severity.end(), severity.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return severity.empty() ? "suggestion" : severity;
}

/// The issue's subcategory among the chosen ones; with one chosen, an unnamed or unknown one is
/// taken to be it. "" when the issue belongs to none of them.
std::string category_of(const json& item, const Pass& pass, const std::vector<std::string>& chosen) {
  const std::string category = normalised_subcategory(pass, reply_text(item, {"category", "subcategory"}));
  // With only "grammar" chosen in the readability pass, "spelling" is unknown and falls to
  // grammar, while "Clarity" is a real key that was not asked for and gives "".
  if (category.empty()) return chosen.size() == 1 ? chosen.front() : "";
  return std::find(chosen.begin(), chosen.end(), category) == chosen.end() ? "" : category;
}

}  // namespace

std::string reply_text(const json& object, std::initializer_list<std::string_view> keys) {
  // The order of `keys` is their priority. The try stands inside the loop, so a member that raises
  // ApiError just passes the turn to the next key.
  for (auto key : keys) {
    try {
      if (auto value = core::optional_string(object, key)) return core::trimmed(*value);
    } catch (const core::ApiError&) {
    }
  }
  return {};
}

json AdvisorIssue::to_json() const {
  return {{"id", id},
          {"quote", quote},
          {"at", at},
          {"severity", severity},
          {"category", category},
          {"explanation", explanation},
          {"suggestions", suggestions}};
}

void IssueTally::add(const IssueTally& other) {
  received += other.received;
  exact += other.exact;
  repaired += other.repaired;
  elided += other.elided;
  unmatched += other.unmatched;
  malformed += other.malformed;
  duplicates += other.duplicates;
}

std::optional<json> issue_list(const json& reply) {
  if (reply.is_array()) return reply;
  if (!reply.is_object()) return std::nullopt;
  // A member named "issues" settles the matter: if it is not an array, the other members are not
  // tried.
  if (auto it = reply.find("issues"); it != reply.end())
    return it->is_array() ? std::optional<json>(*it) : std::nullopt;
  // Two lists leave nothing to choose by: {"result": [...], "notes": [...]} gives nullopt, but if
  // "notes" is a text, the result list is taken.
  const json* only = nullptr;
  for (const auto& [key, value] : reply.items()) {
    if (!value.is_array()) continue;
    if (only) return std::nullopt;
    only = &value;
  }
  return only ? std::optional<json>(*only) : std::nullopt;
}

std::vector<AdvisorIssue> checked_issues(const json& list, std::string_view text, size_t offset,
                                         const Pass& pass,
                                         const std::vector<std::string>& chosen,
                                         IssueTally& tally) {
  std::vector<AdvisorIssue> out;
  for (const auto& item : list) {
    ++tally.received;
    // Once 100 issues are kept, each further entry counts as malformed, even a usable one.
    if (out.size() >= kMaxIssuesPerList || !item.is_object()) {
      ++tally.malformed;
      continue;
    }
    AdvisorIssue issue;
    issue.category = category_of(item, pass, chosen);
    const std::string quote = reply_text(item, {"quote", "passage", "text"});
    if (issue.category.empty() || quote.empty()) {
      ++tally.malformed;
      continue;
    }
    // Ambiguous and missing quotes both end as unmatched, since neither names one place to mark.
    const QuoteMatch match = match_quote(text, quote);
    if (!match.found()) {
      ++tally.unmatched;
      continue;
    }
    const bool elided = match.fit == QuoteFit::kElided;
    // A match that differs only in white space counts as exact here.
    ++(elided ? tally.elided : match.fit == QuoteFit::kRepaired ? tally.repaired : tally.exact);
    // The text's own bytes replace the model's wording, so the quote is a true passage even after
    // a repair.
    issue.quote = std::string(text.substr(match.from, match.to - match.from));
    // match.from counts bytes, `at` UTF-16 units: after "é—" match.from is 5 but adds only 2, so
    // an offset of 1000 gives 1002.
    issue.at = offset + core::utf16_length(text.substr(0, match.from));
    issue.severity = severity_of(item);
    issue.explanation = reply_text(item, {"explanation", "reason", "message"});
    // The replacement was written for the pieces quoted, not for the words the cut left out:
    // accepting it would delete them.
    if (!elided) issue.suggestions = suggestions_of(item, issue.quote);
    out.push_back(std::move(issue));
  }
  return out;
}

void number_issues(std::vector<AdvisorIssue>& issues, const Pass& pass, IssueTally& tally) {
  std::set<std::tuple<size_t, std::string, std::string>> seen;
  std::vector<AdvisorIssue> kept;
  for (auto& issue : issues) {
    // emplace copies the fields, so the issue is still whole when it is moved below. The same
    // passage under another subcategory is no repeat.
    if (!seen.emplace(issue.at, issue.quote, issue.category).second) {
      ++tally.duplicates;
      continue;
    }
    // Counting the kept issues leaves no gaps: if the second of three repeats the first, the third
    // becomes "readability-2".
    issue.id = fmt::format("{}-{}", pass.key, kept.size() + 1);
    kept.push_back(std::move(issue));
  }
  issues = std::move(kept);
}

}  // namespace tessaly::advisor
