#pragma once
// Writing the pipeline's finished chapters into the project's manuscript/ folder, where the
// author edits them like any chapter. A file the pipeline wrote and nobody changed since may be
// replaced (after a snapshot); a chapter written or edited by hand is never overwritten.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaly::pipeline {

namespace fs = std::filesystem;

struct FinishedChapter {
  int unit = 0;
  std::string title;
  std::string content;
};

/// A unit whose place in manuscript/ holds the author's own chapter, which was kept.
struct KeptChapter {
  int unit = 0;
  std::string filename;
};

/// A manuscript chapter whose number the run's outline does not have (left from a longer
/// outline, or the author's own).
struct OutsideChapter {
  std::string filename;
  bool archived = false;  // the pipeline wrote it, unchanged since: it leaves with the old run
  std::string note;       // what happens to it, for the author
};

/// What assembly will do in manuscript/, decided before anything is written.
struct ManuscriptPlan {
  struct Placement {
    const FinishedChapter* chapter = nullptr;
    std::string filename;
    std::vector<std::string> replaced;        // files at its number, all the pipeline's own
    std::optional<std::string> base_version;  // of the file at `filename`, when replaced
  };
  std::vector<Placement> placements;
  std::vector<KeptChapter> kept;
  std::vector<OutsideChapter> outside;
};

struct ManuscriptUpdate {
  std::vector<std::string> written;  // file names inside manuscript/
  std::vector<KeptChapter> kept;
  std::vector<OutsideChapter> outside;
  std::optional<std::string> snapshot;  // project-relative, when files were replaced or archived
};

/// Decides every chapter's file ("NN-slug.md"). The files already at a chapter's number are
/// replaced only when the pipeline wrote them and they are unchanged since; any other file at
/// that number is the author's, and the chapter is kept out. Files at numbers the run does not
/// have are archived when the pipeline wrote them unchanged, else kept as the author's.
ManuscriptPlan plan_manuscript(const fs::path& root, const std::vector<FinishedChapter>& chapters);

/// Carries the plan out: every replaced or archived file is copied into a snapshot first, and
/// saved or deleted through the documents domain so the history keeps it too. The pipeline's
/// record of the files it wrote is saved after each chapter, so a failure part-way loses none.
ManuscriptUpdate write_into_manuscript(const fs::path& root,
                                       const std::vector<FinishedChapter>& chapters);

}  // namespace tessaly::pipeline
