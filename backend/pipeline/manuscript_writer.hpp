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

struct ManuscriptUpdate {
  std::vector<std::string> written;  // file names inside manuscript/
  std::vector<KeptChapter> kept;
  std::optional<std::string> snapshot;  // project-relative, when files were replaced
};

/// Writes "NN-slug.md" for every chapter. The files already at a chapter's number are replaced
/// only when the pipeline wrote them and they are unchanged since; they are copied into a
/// snapshot first, and saved through the documents domain so the history keeps them too. Any
/// other file at that number is the author's, and the chapter is kept out.
ManuscriptUpdate write_into_manuscript(const fs::path& root,
                                       const std::vector<FinishedChapter>& chapters);

}  // namespace tessaly::pipeline
