#pragma once
// The critics' reviews of a chapter: structured verdicts whose findings quote the prose, located
// in it so the editor and the verify gate can find them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "pipeline/artifacts.hpp"

namespace tessaly::pipeline {

struct Finding {
  std::string id;  // "show-1"
  std::string quote;
  std::string issue;
  std::string severity;  // "blocking" or "minor"
  std::string suggestion;
  std::optional<size_t> line;  // where the quote occurs in the reviewed text

  bool blocking() const { return severity == "blocking"; }
};

struct CriticReview {
  std::string critic_type;
  std::string verdict;  // PASS, REVISE or FAIL when usable; else whatever came
  bool usable = false;
  std::string summary;
  std::string source = "model";  // or "author"
  std::vector<Finding> findings;

  size_t located_findings() const;
  /// A usable verdict that is backed by the text: PASS, or at least one located finding, and
  /// every blocking finding located.
  bool substance_ok() const;
  json to_json() const;
  /// {critic_type, verdict, located_findings, gate_substance_ok}, as the advance reply lists it.
  json summary_json() const;
};

/// A critic's answer read leniently; the quotes are located in `reviewed_text`.
CriticReview review_from_reply(std::string_view critic_type, const json& reply,
                               std::string_view reviewed_text);

/// A stored review read back; nullopt when it is missing or unreadable.
std::optional<CriticReview> read_review(const Artifacts& files, int unit,
                                        std::string_view critic_type);

/// The reviews of a chapter that exist, in critic order.
std::vector<CriticReview> read_reviews(const Artifacts& files, int unit);

/// The findings as a list for a prompt: "[show-1, blocking] “quote” — issue (suggestion)".
std::string findings_text(const std::vector<CriticReview>& reviews, bool blocking_only);

}  // namespace tessaly::pipeline
