// Project find over a generated project of 200 chapters and 1,000,000 words, side by side with
// ripgrep counting the same literal in the same files (`rg -F -c`, and `-i` for the
// case-insensitive find the dialog starts with). ripgrep's figure includes starting its process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "search/find.hpp"

// posix_spawnp takes the environment as an argument, so rg runs with the same variables as the
// benchmark itself.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tessaly;

constexpr int kChapters = 200;
constexpr int kWordsPerChapter = 5000;
constexpr const char* kName = "Marlowe";

/// Prose from a small vocabulary; the name turns up about once in 400 words.
std::string make_chapter(int number, std::mt19937& rng) {
  // "Marlowe" is not in this list, so hits come only from the separate draw below. "Marlow" and
  // "marlin" share its first letters without matching in either case mode, so a search meets near
  // misses as well as hits.
  static const char* words[] = {
      "the",    "lantern", "river",   "quietly", "Mara",   "crossed", "over",    "stone",
      "and",    "a",       "storm",   "gathered", "beyond", "hills",  "where",   "no",
      "one",    "had",     "ever",    "returned", "before", "night",  "fell",    "on",
      "Élodie", "café",    "harbour", "whispered", "of",    "to",     "in",      "her",
      "Marlow", "marlin",  "lowered", "shadows", "between", "doors",  "window",  "glass"};
  std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
  std::uniform_int_distribution<int> name(0, 399);
  std::string text = fmt::format("# Chapter {}\n\n", number);
  // Counting from 1 keeps a break from following the very first word. Word 15 ends a sentence;
  // word 120 divides by both 15 and 120, and the paragraph test comes first, so it ends a
  // paragraph.
  for (int i = 1; i <= kWordsPerChapter; ++i) {
    text += name(rng) == 0 ? kName : words[pick(rng)];
    text += i % 120 == 0 ? ".\n\n" : (i % 15 == 0 ? ". " : " ");
  }
  return text;
}

struct Project {
  fs::path root;
  Project() {
    std::string pattern = (fs::temp_directory_path() / "tessaly-search-bench-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    // The fixed seed repeats the same text from run to run with the same standard library. One
    // generator runs through all the chapters, so they differ from each other.
    std::mt19937 rng(42);
    for (int n = 1; n <= kChapters; ++n)
      core::write_file_atomic(root / "manuscript" / fmt::format("{:03}-chapter.md", n),
                              make_chapter(n, rng));
  }
  ~Project() {
    // The error_code overload reports a failed removal without throwing, which matters inside a
    // destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Built on the first call and shared by the four benchmarks. Both helpers call it before their
// timing loop, so writing the chapters is not measured.
Project& project() {
  static Project shared;
  return shared;
}

void find_in_project(benchmark::State& state, bool case_sensitive) {
  const fs::path& root = project().root;
  size_t hits = 0;
  for (auto _ : state) {
    auto result = search::find(root, {kName, case_sensitive, false});
    // Overwritten on each pass, so the counter shows the hits of one search, not a sum over
    // iterations.
    hits = result.total_hits;
    benchmark::DoNotOptimize(result);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

/// Runs rg with its output thrown away; the time includes process start and exit.
void ripgrep(benchmark::State& state, bool case_sensitive) {
  std::string folder = (project().root / "manuscript").string();
  std::vector<std::string> args{"rg", "-F", "-c"};
  if (!case_sensitive) args.push_back("-i");
  // The "--" ends rg's options, so the name and folder after it are read as pattern and path.
  args.insert(args.end(), {"--", kName, folder});
  std::vector<char*> argv;
  // These pointers reach into the strings of args, so args must stay unchanged until the last
  // spawn.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rg", &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("rg is not installed (scripts/install-deps.sh installs ripgrep)");
      break;
    }
    int status = 0;
    // Waiting inside the loop makes each iteration cover the whole run of rg, and reaps the child
    // before the next one starts.
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void BM_Find_CaseSensitive(benchmark::State& state) { find_in_project(state, true); }
void BM_Ripgrep_FixedCount(benchmark::State& state) { ripgrep(state, true); }
void BM_Find_IgnoreCase(benchmark::State& state) { find_in_project(state, false); }
void BM_Ripgrep_FixedCountIgnoreCase(benchmark::State& state) { ripgrep(state, false); }

// Real time is needed for a fair comparison: rg works in a child process, which this process's own
// CPU time would leave out.
BENCHMARK(BM_Find_CaseSensitive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ripgrep_FixedCount)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find_IgnoreCase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ripgrep_FixedCountIgnoreCase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
