// Spelling a 1 MB chapter: the words the page sends on opening it (the first screen), and every
// distinct word of the chapter, checked by a checker that has just opened its dictionary, side by
// side with the hunspell command checking the same word list (`hunspell -l -d en_US`, which also
// opens the dictionary and starts its process).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "core/atomic_file.hpp"
#include "spelling/spell_checkers.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tessaly;

constexpr size_t kChapterBytes = 1u << 20;
constexpr size_t kFirstScreenWords = 400;
constexpr size_t kBatch = 5000;  // the most words the page sends at once

/// A 1 MB chapter's words: common English, invented names and a few misspellings.
std::vector<std::string> chapter_words() {
  static const char* common[] = {
      "the", "lantern", "river", "quietly", "crossed", "over", "stone", "and", "storm", "gathered",
      "beyond", "hills", "where", "returned", "before", "night", "fell", "whispered", "shadows",
      "between", "doors", "window", "glass", "remembered", "carefully", "harbor", "captain",
      "wandering", "thought", "impossible", "daughter", "merchants", "travelled", "seventeen"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<size_t> pick(0, std::size(common) - 1);
  std::uniform_int_distribution<int> odd(0, 99);
  std::vector<std::string> words;
  size_t bytes = 0;
  for (int n = 0; bytes < kChapterBytes; ++n) {
    std::string word = common[pick(rng)];
    if (odd(rng) == 0) word = fmt::format("Velm{}rath", n % 5000);  // names and slips, many distinct
    if (odd(rng) == 1) word = fmt::format("recieve{}d", n % 3000 == 0 ? "" : "e");
    bytes += word.size() + 1;
    words.push_back(std::move(word));
  }
  return words;
}

std::vector<std::string> distinct(const std::vector<std::string>& words, size_t first) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  for (size_t i = 0; i < std::min(first, words.size()); ++i)
    if (seen.insert(words[i]).second) out.push_back(words[i]);
  return out;
}

const std::vector<std::string>& all_words() {
  static const auto words = chapter_words();
  return words;
}

void check_with_fresh_checker(benchmark::State& state, const std::vector<std::string>& words) {
  size_t flagged = 0;
  for (auto _ : state) {
    spelling::SpellCheckers checkers;  // opens the dictionary on its first question, as at launch
    flagged = 0;
    for (size_t start = 0; start < words.size(); start += kBatch) {
      std::vector<std::string> batch(words.begin() + static_cast<long>(start),
                                     words.begin() + static_cast<long>(std::min(start + kBatch, words.size())));
      flagged += checkers.misspelled("en_US", batch).size();
    }
  }
  state.counters["words"] = static_cast<double>(words.size());
  state.counters["flagged"] = static_cast<double>(flagged);
}

void BM_FirstUnderline(benchmark::State& state) {
  check_with_fresh_checker(state, distinct(all_words(), kFirstScreenWords));
}

void BM_CheckWholeChapter(benchmark::State& state) {
  check_with_fresh_checker(state, distinct(all_words(), all_words().size()));
}

/// `hunspell -l -d en_US` over the chapter's distinct words, one a line; output thrown away.
void BM_HunspellCommand(benchmark::State& state) {
  const auto words = distinct(all_words(), all_words().size());
  std::string list;
  for (const auto& word : words) list += word + '\n';
  std::string pattern = (fs::temp_directory_path() / "tessaly-spelling-bench-XXXXXX").string();
  fs::path folder = ::mkdtemp(pattern.data());
  const fs::path input = folder / "words.txt";
  core::write_file_atomic(input, list);
  char* argv[] = {const_cast<char*>("hunspell"), const_cast<char*>("-l"), const_cast<char*>("-d"),
                  const_cast<char*>("en_US"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "hunspell", &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("hunspell is not installed (scripts/install-deps.sh installs it)");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  state.counters["words"] = static_cast<double>(words.size());
  std::error_code ec;
  fs::remove_all(folder, ec);
}

BENCHMARK(BM_FirstUnderline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckWholeChapter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HunspellCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
