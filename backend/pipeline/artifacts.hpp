#pragma once
// The files a run writes under the project's pipeline/ folder: where each one lives, and reading
// and writing them. Inside this domain an artifact is named by its path under pipeline/
// ("bible/concept.md"); the interface names it by its project-relative path
// ("pipeline/bible/concept.md").
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessaly::pipeline {

namespace fs = std::filesystem;
using nlohmann::json;

/// <project>/pipeline (400 when it is a link or a file: the run never reaches outside the
/// project through it).
fs::path pipeline_dir(const fs::path& root);

/// "pipeline/" + the inner path.
std::string artifact_path(std::string_view inner);

/// "chapter_01" (three digits from chapter 100 on).
std::string unit_tag(int unit);

/// The five critics, in the order they run.
std::span<const std::string_view> critic_types();

namespace layout {
inline constexpr std::string_view kRunState = "run_state.json";
inline constexpr std::string_view kLedger = "manuscript_ledger.json";
inline constexpr std::string_view kArchive = "archive";
inline constexpr std::string_view kSnapshots = "snapshots";
inline constexpr std::string_view kSnapshotRecord = "snapshot.json";  // in each snapshot
inline constexpr std::string_view kCompletionPass = "COMPLETION_PASS";

inline constexpr std::string_view kConcept = "bible/concept.md";
inline constexpr std::string_view kOutline = "bible/outline.md";
inline constexpr std::string_view kOutlineData = "bible/outline.json";
inline constexpr std::string_view kFormatRules = "bible/format_rules.md";
inline constexpr std::string_view kVoiceCandidates = "voice/candidates.md";
inline constexpr std::string_view kVoiceReview = "voice/review.md";
inline constexpr std::string_view kVoiceSpec = "voice/voice_spec.md";
inline constexpr std::string_view kEditorialLock = "design/editorial_lock.md";
inline constexpr std::string_view kLockedOutline = "design/locked_outline.json";
inline constexpr std::string_view kAssembled = "prose/manuscript.md";
inline constexpr std::string_view kAssembly = "prose/assembly.json";  // what assembly did
inline constexpr std::string_view kAdversarial = "reviews/adversarial.json";
inline constexpr std::string_view kManifest = "manifest/completion_manifest.json";

std::string plan(int unit);                                    // design/chapter_01_plan.json
std::string draft(int unit);                                   // prose/chapter_01_draft.md
std::string chapter(int unit);                                 // prose/chapter_01.md
std::string critic_review(int unit, std::string_view critic);  // reviews/chapter_01/show.json
std::string author_review(int unit);  // reviews/chapter_01/author_review.md
std::string editorial(int unit);      // reviews/chapter_01/editorial.json
std::string verify(int unit);         // reviews/chapter_01/verify.json
}  // namespace layout

/// Reads and writes a project's pipeline files; every write is atomic.
class Artifacts {
 public:
  explicit Artifacts(fs::path root) : root_(std::move(root)) {}

  const fs::path& root() const { return root_; }
  fs::path dir() const { return pipeline_dir(root_); }
  /// The file's place; 400 when a folder on the way is a link (nothing is read or written
  /// outside the project through one) or the file itself is not a plain file.
  fs::path file(std::string_view inner) const;
  /// A folder's place ("prose"); 400 when it or a folder on the way is a link or a file.
  fs::path folder(std::string_view inner) const;

  bool exists(std::string_view inner) const;
  std::optional<std::string> read(std::string_view inner) const;
  /// The file's JSON, or nullopt when it is missing or unreadable.
  std::optional<json> read_json(std::string_view inner) const;
  /// Writes the file and returns its project-relative path.
  std::string write(std::string_view inner, std::string_view text) const;
  std::string write_json(std::string_view inner, const json& value) const;
  bool remove(std::string_view inner) const;

 private:
  fs::path root_;
};

/// Words of a text: runs of characters between white space.
size_t count_words(std::string_view text);

}  // namespace tessaly::pipeline
