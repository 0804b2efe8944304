#pragma once
// The real tessaly-backend program in a child process, for what only a process shows: its port,
// its start-up message, and surviving (or not) a SIGKILL.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::testing {

/// A port that was free a moment ago.
int free_port();

class BackendProcess {
 public:
  static constexpr const char* kToken = "process-session-token-0123456789abcdef012345";

  /// Starts the backend with `home` as HOME on `port` (0: a free one).
  explicit BackendProcess(const std::filesystem::path& home, int port = 0);
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;
  /// Kills the process if it still runs.
  ~BackendProcess();

  int port() const { return port_; }
  pid_t pid() const { return pid_; }

  /// True once /health answers within `timeout`.
  bool wait_until_ready(std::chrono::milliseconds timeout) const;
  /// The exit status once the process ended within `timeout`, else -1.
  int wait_for_exit(std::chrono::milliseconds timeout);
  /// SIGKILL, and reaps the process.
  void kill_now();
  /// What the process wrote to its standard output and error.
  std::string output() const;

 private:
  std::filesystem::path log_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tessaly::testing
