// Chapter list, read and save on a generated project of 200 chapters of 5,000 words each, through
// the domain functions and through HTTP, and a save against a bare write+fsync of the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <fmt/core.h>

#include "app/app.hpp"
#include "core/atomic_file.hpp"
#include "core/http_api.hpp"
#include "documents/chapters.hpp"
#include "projects/project_service.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tessaly;

// The benchmarks name "100-chapter.md" and "101-chapter.md" directly, so the fixture must write at
// least 101 chapters.
constexpr int kChapters = 200;
constexpr int kWordsPerChapter = 5000;
// chapter_of_size returns this name and BM_HttpSaveChapter compares against it to choose the
// matching text.
constexpr const char* kBigChapter = "201-long-chapter.md";
// The server is started with this token and client() sends it with each request.
constexpr const char* kToken = "bench-token-0123456789abcdef0123456789abcdef";

// The generator is passed by reference and moves on with each call, so successive chapters differ
// while a fixed seed repeats the whole set.
std::string make_chapter(int number, std::mt19937& rng) {
  static const char* words[] = {"the",    "lantern",  "river",  "quietly", "Mara",  "crossed",
                                "over",   "stone",    "and",    "a",       "storm", "gathered",
                                "beyond", "hills",    "where",  "no",      "one",   "had",
                                "ever",   "returned", "before", "night",   "fell",  "on"};
  std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
  std::string text = fmt::format("# Chapter {}\n\n", number);
  for (int i = 1; i <= kWordsPerChapter; ++i) {
    text += words[pick(rng)];
    // A paragraph ends every 120 words and a sentence every 15. As 120 is a multiple of 15, the
    // paragraph test has to come first or it would never be reached.
    text += i % 120 == 0 ? ".\n\n" : (i % 15 == 0 ? ". " : " ");
    if (i % 1000 == 0) text += "---\n\n";
  }
  return text;
}

/// One project in a throwaway HOME, with the service listening on an ephemeral port.
struct Fixture {
  // Holds everything the fixture and the benchmarks write; the destructor removes it whole.
  fs::path home;
  fs::path root;
  std::string chapter_text;
  std::string big_text;  // 1 MB of the same prose
  // Declared before `api`, so it is destroyed after it: the services outlive the server whose
  // routes were registered with them.
  std::unique_ptr<app::Services> services;
  std::unique_ptr<core::HttpApi> api;
  std::thread thread;
  int port = 0;

  Fixture() {
    // mkdtemp replaces the X characters in place, so it needs a writable string rather than a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "tessaly-bench-XXXXXX").string();
    home = ::mkdtemp(pattern.data());
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Comes after the environment changes above, so that code looking up HOME finds the throwaway
    // folder and not the user's own.
    auto record = projects::create_project(home / "vault", {"Bench", "", "novel"});
    root = record["root_path"].get<std::string>();
    std::mt19937 rng(42);
    // The number is padded to three digits, giving 001-chapter.md to 200-chapter.md.
    for (int n = 1; n <= kChapters; ++n)
      documents::write_chapter(root, fmt::format("{:03d}-chapter.md", n), make_chapter(n, rng));
    // Read back through the domain function, so its size is that of the text a read returns; the
    // byte rates below are computed from it.
    chapter_text = documents::read_chapter(root, "100-chapter.md");
    while (big_text.size() < (1 << 20)) big_text += chapter_text;
    // Cuts to exactly 1,048,576 bytes. The generated prose is ASCII, so the cut can't split a
    // character.
    big_text.resize(1 << 20);
    documents::write_chapter(root, kBigChapter, big_text);

    services = app::make_services();
    api = std::make_unique<core::HttpApi>(
        core::ServerOptions{.port = 0, .token = kToken, .ui_dir = std::nullopt});
    app::register_routes(*api, *services);
    // Must precede the thread: binding yields the port that the probe and each client connect to.
    port = api->bind();
    thread = std::thread([this] { api->listen(); });
    httplib::Client probe("127.0.0.1", port);
    // Waits until the server answers at all, whatever the status, for up to 500 tries with 2 ms
    // between them. If it never answers, construction still finishes and the HTTP benchmarks
    // report failed requests.
    for (int i = 0; i < 500 && !probe.Get("/health"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  ~Fixture() {
    // Stopping comes first because join waits for listen() to return. The folder is removed only
    // after the server thread has ended.
    api->stop();
    thread.join();
    // With an error code a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(home, ec);
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    // The connection is reused between iterations, so its setup is not part of each measured
    // request. No-delay keeps small packets from being held back to be merged.
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_default_headers({{"Authorization", std::string("Bearer ") + kToken}});
    return c;
  }
};

// Built by the first benchmark that calls it and shared by the rest, including the repeated calls
// the library makes to settle on an iteration count. Callers fetch it before their timing loop so
// the setup isn't measured. Files changed by one benchmark stay changed for the next.
Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_ListChapters(benchmark::State& state) {
  auto& f = fixture();
  // DoNotOptimize keeps the compiler from dropping a result nobody uses.
  for (auto _ : state) benchmark::DoNotOptimize(documents::list_chapters(f.root));
  state.SetItemsProcessed(state.iterations() * kChapters);
}
BENCHMARK(BM_ListChapters)->Unit(benchmark::kMillisecond);

void BM_ReadChapter(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(documents::read_chapter(f.root, "100-chapter.md"));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.chapter_text.size()));
}
BENCHMARK(BM_ReadChapter)->Unit(benchmark::kMicrosecond);

// Writes the same text each time, unlike BM_SaveChapterWithHistory, which changes it for each
// save.
void BM_SaveChapter(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) documents::write_chapter(f.root, "100-chapter.md", f.chapter_text);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.chapter_text.size()));
}
// Real time is reported because a save waits on the disk, and CPU time leaves that waiting out.
BENCHMARK(BM_SaveChapter)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// The chapter text, or the 1 MB text when `bytes` asks for more.
std::string text_of_size(const Fixture& f, size_t bytes) {
  // Arg(0) selects the ordinary chapter and Arg(1 << 20) the 1 MB text. chapter_of_size uses the
  // same threshold, so name and text agree.
  return bytes > f.chapter_text.size() ? f.big_text : f.chapter_text;
}

/// Every save a new text of range(0) bytes, so every save keeps the version it replaces.
void BM_SaveChapterWithHistory(benchmark::State& state) {
  auto& f = fixture();
  std::string text = text_of_size(f, static_cast<size_t>(state.range(0)));
  const size_t tail = text.size();
  long n = 0;
  for (auto _ : state) {
    // Drops the number added by the previous round before adding the next, so the text ends in 1,
    // then 2, then 3, instead of growing with each save.
    text.resize(tail);
    text += std::to_string(++n);
    // Uses a chapter of its own, leaving 100-chapter.md as the other benchmarks expect it.
    documents::write_chapter(f.root, "101-chapter.md", text);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveChapterWithHistory)
    ->Arg(0)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

/// What a save must stay near: the same bytes to a temp file, fsync, rename, fsync the folder.
void BM_BareAtomicWrite(benchmark::State& state) {
  auto& f = fixture();
  const std::string text = text_of_size(f, static_cast<size_t>(state.range(0)));
  const fs::path target = f.home / "bare-atomic.md";
  // In the same folder as the target, because rename can't cross file systems.
  const fs::path temp = f.home / ".bare-atomic.md.tmp";
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int dir = ::open(f.home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The file is synced before the rename, so that after a crash the new name doesn't stand for
    // data that never reached the disk. Syncing the folder makes the rename itself last.
    if (fd < 0 || dir < 0 || ::write(fd, text.data(), text.size()) < 0 || ::fsync(fd) != 0 ||
        ::rename(temp.c_str(), target.c_str()) != 0 || ::fsync(dir) != 0) {
      state.SkipWithError("bare atomic write failed");
    }
    ::close(fd);
    ::close(dir);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareAtomicWrite)
    ->Arg(0)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

/// The floor a durable save cannot beat: overwrite in place, write, fsync.
void BM_BareWriteFsync(benchmark::State& state) {
  auto& f = fixture();
  const fs::path target = f.home / "bare.md";
  for (auto _ : state) {
    // Truncates and refills the same file, with no rename and no folder sync, which is why it
    // costs less than BM_BareAtomicWrite.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, f.chapter_text.data(), f.chapter_text.size()) < 0 ||
        ::fsync(fd) != 0) {
      state.SkipWithError("bare write failed");
    }
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.chapter_text.size()));
}
BENCHMARK(BM_BareWriteFsync)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HttpListChapters(benchmark::State& state) {
  auto& f = fixture();
  auto c = f.client();
  for (auto _ : state) {
    auto res = c.Get("/api/documents/chapters", httplib::Params{{"folder_path", f.root.string()}},
                     httplib::Headers{});
    // A missing result is a failed connection, another status an error reply. Without this check a
    // quick refusal would be timed as a fast success.
    if (!res || res->status != 200) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_HttpListChapters)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The chapter of about range(0) bytes: a 200-chapter project's chapter, or the 1 MB one.
std::string chapter_of_size(const Fixture& f, int64_t bytes) {
  return bytes > static_cast<int64_t>(f.chapter_text.size()) ? kBigChapter : "100-chapter.md";
}

void BM_HttpReadChapter(benchmark::State& state) {
  auto& f = fixture();
  auto c = f.client();
  // Built once outside the loop, so only the request is timed.
  const httplib::Params query{{"folder_path", f.root.string()},
                              {"filename", chapter_of_size(f, state.range(0))}};
  for (auto _ : state) {
    auto res = c.Get("/api/documents/chapter", query, httplib::Headers{});
    if (!res || res->status != 200) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_HttpReadChapter)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// What an open must stay near: open, read and close the same file.
void BM_BareRead(benchmark::State& state) {
  auto& f = fixture();
  const fs::path path = f.root / "manuscript" / chapter_of_size(f, state.range(0));
  // At 8 MB it is larger than either chapter, so a single read can take the whole file; allocating
  // it here keeps that cost out of the loop.
  std::string buffer(8 << 20, '\0');
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t got = fd < 0 ? -1 : ::read(fd, buffer.data(), buffer.size());
    if (got <= 0) state.SkipWithError("bare read failed");
    ::close(fd);
  }
}
BENCHMARK(BM_BareRead)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// Saves alternate between two texts, so every save keeps the version it replaces.
void BM_HttpSaveChapter(benchmark::State& state) {
  auto& f = fixture();
  auto c = f.client();
  const std::string filename = chapter_of_size(f, state.range(0));
  const std::string text = filename == kBigChapter ? f.big_text : f.chapter_text;
  std::string bodies[2];
  // Both JSON bodies are built before timing starts, so encoding them is not measured. They differ
  // only in the final 0 or 1 of the content.
  for (int i = 0; i < 2; ++i)
    bodies[i] = nlohmann::json{{"folder_path", f.root.string()},
                               {"filename", filename},
                               {"content", text + std::to_string(i)}}
                    .dump();
  int n = 0;
  for (auto _ : state) {
    // The index runs 1, 0, 1, 0, so neighbouring saves never send the same text. The chapter is
    // left with an extra digit, which a benchmark placed after this one would read.
    auto res = c.Post("/api/documents/chapter", bodies[++n % 2], "application/json");
    if (!res || res->status != 200) state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_HttpSaveChapter)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// Supplies main and runs the registered benchmarks. The static fixture is destroyed after main
// returns, which stops the server and deletes the folder.
BENCHMARK_MAIN();
