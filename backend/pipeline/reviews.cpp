/*
 * Turns a critic's JSON answer into a CriticReview, writes it out as JSON and rebuilds it from a
 * stored file. review_from_reply normalises the answer and locates each quote in the reviewed
 * text; read_review instead takes the stored line numbers, because it has no text to search. The
 * judgement in substance_ok is worked out from the verdict and findings whenever it is asked for,
 * so read_review does not read it back.
 */
#include "pipeline/reviews.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/core.h>

#include "core/text.hpp"
#include "pipeline/markdown_text.hpp"
#include "pipeline/reply_fields.hpp"

namespace tessaly::pipeline {
namespace {

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool known_verdict(const std::string& verdict) {
  return verdict == "PASS" || verdict == "REVISE" || verdict == "FAIL";
}

// Reduces the critic's word to the two that Finding::blocking() tells apart, ignoring case:
// "Critical" becomes "blocking", while a missing or unfamiliar level becomes "minor" and so cannot
// hold up a gate.
std::string severity_of(const json& item) {
  std::string severity = reply_text(item, {"severity", "level"});
  for (char& c : severity) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return severity == "blocking" || severity == "critical" || severity == "major" ? "blocking"
                                                                                 : "minor";
}

json finding_json(const Finding& f) {
  json out = {{"id", f.id},
              {"quote", f.quote},
              {"issue", f.issue},
              {"severity", f.severity},
              {"suggestion", f.suggestion},
              {"located", f.line.has_value()}};
  // An unlocated finding gets no "line" member at all, and read_review takes that absence as not
  // located; it does not look at "located".
  if (f.line) out["line"] = *f.line;
  return out;
}

}  // namespace

size_t CriticReview::located_findings() const {
  return static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                           [](const Finding& f) { return f.line.has_value(); }));
}

bool CriticReview::substance_ok() const {
  if (!usable) return false;
  // A REVISE or FAIL has to point at something in the text. A PASS with no findings still
  // succeeds, because all_of is true for an empty list, but a PASS with an unlocated blocking
  // finding does not.
  if (verdict != "PASS" && located_findings() == 0) return false;
  return std::all_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return !f.blocking() || f.line.has_value(); });
}

json CriticReview::to_json() const {
  json list = json::array();
  for (const auto& f : findings) list.push_back(finding_json(f));
  return {{"critic_type", critic_type},
          {"verdict", verdict},
          {"usable", usable},
          {"summary", summary},
          {"source", source},
          {"findings", list},
          {"located_findings", located_findings()},
          {"gate_substance_ok", substance_ok()}};
}

json CriticReview::summary_json() const {
  return {{"critic_type", critic_type},
          {"verdict", verdict},
          {"located_findings", located_findings()},
          {"gate_substance_ok", substance_ok()}};
}

CriticReview review_from_reply(std::string_view critic_type, const json& reply,
                               std::string_view reviewed_text) {
  CriticReview review;
  review.critic_type = std::string(critic_type);
  const std::string verdict = upper(reply_text(reply, {"verdict"}));
  review.usable = known_verdict(verdict);
  // A missing verdict shows as "?", while an unfamiliar one is kept in upper case; in both cases
  // `usable` is already false.
  review.verdict = verdict.empty() ? std::string(1, '?') : verdict;
  review.summary = reply_text(reply, {"summary", "assessment"});
  int n = 0;
  for (const auto& item : reply_list(reply, {"findings", "issues"})) {
    if (!item.is_object()) continue;
    Finding f;
    // The counter moves only for objects, so ids stay consecutive: for critic "show", an object, a
    // string and another object give show-1 and show-2.
    f.id = fmt::format("{}-{}", critic_type, ++n);
    f.quote = reply_text(item, {"quote", "quotation", "excerpt"});
    f.issue = reply_text(item, {"issue", "problem", "note"});
    f.severity = severity_of(item);
    f.suggestion = reply_text(item, {"suggestion", "fix"});
    f.line = locate_quote(reviewed_text, f.quote);
    review.findings.push_back(std::move(f));
  }
  return review;
}

std::optional<CriticReview> read_review(const Artifacts& files, int unit,
                                        std::string_view critic_type) {
  auto stored = files.read_json(layout::critic_review(unit, critic_type));
  if (!stored || !stored->is_object()) return std::nullopt;
  CriticReview review;
  review.critic_type = std::string(critic_type);
  review.verdict = reply_text(*stored, {"verdict"});
  // The stored flag is not enough by itself: the verdict must still be one of the three known
  // words, compared in upper case as review_from_reply left it.
  review.usable = stored->value("usable", false) && known_verdict(review.verdict);
  review.summary = reply_text(*stored, {"summary"});
  review.source = reply_text(*stored, {"source"});
  for (const auto& item : reply_list(*stored, {"findings"})) {
    if (!item.is_object()) continue;
    // The initialisers follow the field order of Finding, so reordering that struct would mix up
    // the texts. Severity is taken as stored, without another pass through severity_of.
    Finding f{reply_text(item, {"id"}),         reply_text(item, {"quote"}),
              reply_text(item, {"issue"}),      reply_text(item, {"severity"}),
              reply_text(item, {"suggestion"}), std::nullopt};
    // A negative, fractional or non-numeric line leaves the finding unlocated, which counts
    // against it in substance_ok.
    if (auto line = item.find("line"); line != item.end() && line->is_number_unsigned())
      f.line = line->get<size_t>();
    review.findings.push_back(std::move(f));
  }
  return review;
}

std::vector<CriticReview> read_reviews(const Artifacts& files, int unit) {
  std::vector<CriticReview> reviews;
  // A critic without a readable review is skipped, so the result can be shorter than
  // critic_types() and positions in the two need not match.
  for (auto critic : critic_types())
    if (auto review = read_review(files, unit, critic)) reviews.push_back(std::move(*review));
  return reviews;
}

// The result is "" when no finding qualifies; otherwise the final trim removes the newline after
// the last entry.
std::string findings_text(const std::vector<CriticReview>& reviews, bool blocking_only) {
  std::string out;
  for (const auto& review : reviews) {
    for (const auto& f : review.findings) {
      if (blocking_only && !f.blocking()) continue;
      out += fmt::format("- [{}, {}] “{}” — {}", f.id, f.severity, f.quote, f.issue);
      if (!f.suggestion.empty()) out += fmt::format(" (suggestion: {})", f.suggestion);
      out += "\n";
    }
  }
  return core::trimmed(out);
}

}  // namespace tessaly::pipeline
