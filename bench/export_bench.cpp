// DOCX, EPUB and PDF export of a 200,000-word manuscript (40 chapters of 5,000 words with
// emphasis, dialogue, lists and scene breaks), file to file: Tessaly's export reads the chapters
// and writes the book atomically; pandoc reads the same Markdown joined into one file and writes
// the book; LibreOffice prints the book's DOCX (as Tessaly wrote it) to PDF.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "export/combined_text.hpp"
#include "export/exporter.hpp"
#include "projects/project_meta.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tessaly;

constexpr int kChapters = 40;
constexpr int kWordsPerChapter = 5000;

std::string make_chapter(int number, std::mt19937& rng) {
  static const char* words[] = {"the",    "lantern",  "river",  "quietly", "Mara",  "crossed",
                                "over",   "stone",    "and",    "a",       "storm", "gathered",
                                "beyond", "hills",    "where",  "no",      "one",   "had",
                                "ever",   "returned", "before", "night",   "fell",  "on"};
  std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
  std::string text = fmt::format("# Chapter {}\n\n", number);
  for (int i = 1; i <= kWordsPerChapter; ++i) {
    if (i % 97 == 0) text += fmt::format("*{}* ", words[pick(rng)]);
    else if (i % 211 == 0) text += fmt::format("**{}** ", words[pick(rng)]);
    else if (i % 150 == 1 && i > 1) text += "\"";
    text += words[pick(rng)];
    text += i % 120 == 0 ? ".\n\n" : (i % 15 == 0 ? ". " : " ");
    if (i % 1250 == 0) text += "* * *\n\n";
    if (i == 2500) text += "- a rope\n- a lamp\n- the map\n\n> A line she remembered.\n\n";
  }
  return text + "\n";
}

/// A project of the whole manuscript in a throwaway folder, and the same Markdown as one file.
struct Fixture {
  fs::path folder;
  fs::path root;
  fs::path combined;

  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "tessaly-export-bench-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    root = folder / "Long Book";
    projects::ProjectMeta meta;
    meta.id = "3f2c1a9e-8b7d-4c6e-9a5f-1e2d3c4b5a69";
    meta.title = "Long Book";
    meta.description = "Two hundred thousand words.";
    projects::write_meta(root, meta);
    std::mt19937 rng(7);
    exports::Book book{meta.id, meta.title, meta.description, {}, {}, "en_US", std::nullopt};
    for (int n = 1; n <= kChapters; ++n) {
      std::string filename = fmt::format("{:02d}-chapter-{}.md", n, n);
      std::string text = make_chapter(n, rng);
      core::write_file_atomic(root / "manuscript" / filename, text);
      book.chapters.push_back({filename, fmt::format("Chapter {}", n), text});
    }
    combined = folder / "book.md";
    core::write_file_atomic(combined, exports::combined_markdown(book, ""));
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void tessaly_export(benchmark::State& state, exports::Format format) {
  exports::ExportRequest request;
  request.format = format;
  for (auto _ : state) benchmark::DoNotOptimize(exports::export_full_manuscript(fixture().root, request));
  state.counters["words"] = kChapters * kWordsPerChapter;
}

/// Runs a reference tool once per iteration; skips when it is not installed or fails.
void run_tool(benchmark::State& state, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError((args[0] + " is not installed").c_str());
      return;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError((args[0] + " failed").c_str());
      return;
    }
  }
  state.counters["words"] = kChapters * kWordsPerChapter;
}

void pandoc_export(benchmark::State& state, const char* extension) {
  fs::path out = fixture().folder / fmt::format("pandoc.{}", extension);
  run_tool(state, {"pandoc", "--from=commonmark", "--toc", "--metadata=title:Long Book", fixture().combined.string(),
                   "-o", out.string()});
}

/// LibreOffice printing the book's DOCX to PDF, with a profile of its own so a running office
/// does not take the job.
void libreoffice_pdf(benchmark::State& state) {
  exports::ExportRequest request;
  request.format = exports::Format::docx;
  fs::path docx = exports::export_full_manuscript(fixture().root, request).output_path;
  fs::path out = fixture().folder / "office";
  run_tool(state, {"soffice", "-env:UserInstallation=file://" + (fixture().folder / "profile").string(), "--headless",
                   "--convert-to", "pdf", "--outdir", out.string(), docx.string()});
}

void BM_TessalyDocx(benchmark::State& state) { tessaly_export(state, exports::Format::docx); }
void BM_PandocDocx(benchmark::State& state) { pandoc_export(state, "docx"); }
void BM_TessalyEpub(benchmark::State& state) { tessaly_export(state, exports::Format::epub); }
void BM_PandocEpub(benchmark::State& state) { pandoc_export(state, "epub"); }
void BM_TessalyPdf(benchmark::State& state) { tessaly_export(state, exports::Format::pdf); }
void BM_LibreOfficePdf(benchmark::State& state) { libreoffice_pdf(state); }

BENCHMARK(BM_TessalyDocx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PandocDocx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessalyEpub)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PandocEpub)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TessalyPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibreOfficePdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
