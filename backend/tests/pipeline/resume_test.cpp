// A backend killed in the middle of a phase: the run resumes from its last finished step on the
// next advance, losing at most the phase that was running.
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "pipeline_fixture.hpp"

// Runs the real backend as a child process, interrupts it while a model call is open, then starts
// a second process on the same project and advances again. Nothing in memory passes between the
// two, so what the second one knows of the run comes from disk. The fake provider lives in the
// test process and outlives the child: a delayed answer holds the phase open, and the request log
// shows when the call has begun. POSIX leaves it to the program to declare the variable below.
extern char** environ;

namespace tessaly::testing {
namespace {

// Binds a throwaway socket to learn a port number, then closes it so the backend can bind the same
// port.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Value initialisation leaves sin_port at 0, which asks the system to choose an unused port.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

/// The real backend program as a child process, in the test's HOME.
class BackendProcess {
 public:
  // Returns once /health answers or 1000 tries are used up, about ten seconds of pauses, so a
  // caller can normally post straight away.
  explicit BackendProcess(int port) : port_(port) {
    std::vector<std::string> env;
    // Inherited TESSALY_ variables are dropped so the shell's settings cannot steer the child; the
    // rest, HOME included, passes through.
    for (char** e = environ; *e; ++e) {
      std::string entry(*e);
      if (!entry.starts_with("TESSALY_")) env.push_back(entry);
    }
    env.push_back(std::string("TESSALY_SESSION_TOKEN=") + TestService::kToken);
    // These pointers lead into the strings of env, so env must not change from here until the
    // spawn.
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // Named variables, because argv points into their buffers and posix_spawn reads them.
    std::string program = TESSALY_BACKEND_BIN, flag = "--port", value = std::to_string(port);
    char* argv[] = {program.data(), flag.data(), value.data(), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
      throw std::runtime_error("could not start the backend");
    httplib::Client client("127.0.0.1", port_);
    for (int i = 0; i < 1000 && !client.Get("/health"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A copy would hold the same process id, and both destructors would signal and wait for one
  // child.
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;
  ~BackendProcess() { kill(SIGTERM); }

  // Waits after signalling, so on return the child is gone and its port can be bound again. The
  // guard matters: passing -1 to ::kill would signal every process this user may signal.
  void kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  /// Sends `signal` and waits up to `limit` for the program to end; false when it still runs.
  bool ends_within(int signal, std::chrono::milliseconds limit) {
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      // With WNOHANG, waitpid gives 0 while the child runs and its id once it has ended. Clearing
      // pid_ then keeps the destructor from signalling an id the system may have reused.
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // pid_ is kept, so the destructor still stops and collects the child.
    return false;
  }

  // Status 0 means no HTTP answer came back. A body that is not JSON becomes a discarded value
  // instead of an exception.
  Reply post(const std::string& path, const json& body) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    auto result =
        client.Post(path, {{"Authorization", std::string("Bearer ") + TestService::kToken}},
                    body.dump(), "application/json");
    if (!result) return {0, nullptr};
    return {result->status, json::parse(result->body, nullptr, false)};
  }

 private:
  int port_;
  pid_t pid_ = -1;
};

TEST_F(PipelineTest, AKilledBackendResumesFromTheLastFinishedStep) {
  const int port = free_port();
  const json advance_body = {{"project_path", root.string()}, {"instructions", ""}};
  {
    BackendProcess backend(port);
    ASSERT_EQ(backend.post("/api/pipeline/start-run", {{"project_path", root.string()}}).status,
              200);
    script_bible(2);
    ASSERT_EQ(backend.post("/api/pipeline/advance-phase", advance_body).status, 200);

    FakeStep slow;
    slow.content = "never delivered";
    slow.delay_ms = 5000;
    fake.script(slow);
    // The future is declared after backend and so destroyed before it; its destructor waits for
    // the call, even when an ASSERT leaves the block early.
    auto pending = std::async(std::launch::async, [&] {
      return backend.post("/api/pipeline/advance-phase", advance_body);
    });
    // The bible made the first request, so the second proves that the voice phase has reached its
    // model.
    for (int i = 0; i < 1000 && fake.received("chat").size() < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(fake.received("chat").size(), 2u) << "the voice phase is talking to its model";
    // SIGKILL cannot be caught, so the backend gets no chance to save or tidy anything.
    backend.kill(SIGKILL);
    EXPECT_EQ(pending.get().status, 0) << "the caller lost its answer";
  }
  const std::string concept_text = read_text(pipeline("bible/concept.md"));
  json stored = json::parse(read_text(pipeline("run_state.json")));
  EXPECT_EQ(stored["current_phase"], "voice") << "the finished bible step was kept";
  EXPECT_EQ(stored["steps"], 1);
  EXPECT_FALSE(fs::exists(pipeline("voice"))) << "nothing of the interrupted phase was written";
  for (const auto& entry : fs::recursive_directory_iterator(root / "pipeline"))
    EXPECT_FALSE(entry.path().filename().string().starts_with("."))
        << "a half-written file: " << entry.path();

  fake.reset();
  BackendProcess restarted(port);
  // The voice phase starts over and needs both its answers, the candidates and then the choice.
  script_voice();
  Reply resumed = restarted.post("/api/pipeline/advance-phase", advance_body);
  ASSERT_EQ(resumed.status, 200) << resumed.detail();
  EXPECT_EQ(resumed.body["phase"], "voice");
  EXPECT_EQ(resumed.body["state"]["current_phase"], "editorial_lock");
  // One for the bible and one for this voice phase; the interrupted attempt was not counted.
  EXPECT_EQ(resumed.body["state"]["steps"], 2);
  EXPECT_EQ(read_text(pipeline("bible/concept.md")), concept_text);
  EXPECT_TRUE(fs::exists(pipeline("voice/voice_spec.md")));
}

TEST_F(PipelineTest, StoppingTheBackendCancelsAPhaseInFlightAndLeavesTheRunResumable) {
  const int port = free_port();
  const json advance_body = {{"project_path", root.string()}, {"instructions", ""}};
  {
    BackendProcess backend(port);
    ASSERT_EQ(backend.post("/api/pipeline/start-run", {{"project_path", root.string()}}).status,
              200);
    FakeStep stalled;
    stalled.content = "never delivered";
    stalled.delay_ms = 30'000;
    fake.script(stalled);
    auto pending = std::async(std::launch::async, [&] {
      return backend.post("/api/pipeline/advance-phase", advance_body);
    });
    for (int i = 0; i < 1000 && fake.received("chat").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(fake.received("chat").size(), 1u) << "the bible phase is talking to its model";
    // Well inside the stalled call's 30 s: the call is cancelled, not waited out.
    EXPECT_TRUE(backend.ends_within(SIGTERM, std::chrono::seconds(10)));
    // Collects the thread before backend goes away. The answer itself is left open, since only the
    // ending and the files matter here.
    pending.get();
  }
  json stored = json::parse(read_text(pipeline("run_state.json")));
  EXPECT_EQ(stored["current_phase"], "bible");
  // A cancelled phase counts as no step and leaves no folder, so the retry begins from nothing.
  EXPECT_EQ(stored["steps"], 0);
  EXPECT_FALSE(fs::exists(pipeline("bible")));

  fake.reset();
  BackendProcess restarted(port);
  script_bible(1);
  Reply resumed = restarted.post("/api/pipeline/advance-phase", advance_body);
  ASSERT_EQ(resumed.status, 200) << resumed.detail();
  EXPECT_EQ(resumed.body["phase"], "bible");
}

}  // namespace
}  // namespace tessaly::testing
