// BackendSidecar: the backend child process, started once and ended with the window.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <sys/types.h>

namespace tessaly::host {

/// The running backend as the host holds it: its pid and the task that drains its output.
class BackendChild {
 public:
  BackendChild(pid_t pid, int stdout_fd, int stderr_fd);
  ~BackendChild();  // stops draining; never signals the process
  BackendChild(const BackendChild&) = delete;
  BackendChild& operator=(const BackendChild&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
  int stop_fd_ = -1;  // eventfd that ends the drain early
  std::thread drain_;
};

class BackendSidecar {
 public:
  BackendSidecar() = default;
  /// Teardown: ends every backend (as the window's close does) and then releases the child.
  ~BackendSidecar();
  BackendSidecar(const BackendSidecar&) = delete;
  BackendSidecar& operator=(const BackendSidecar&) = delete;

  /// Starts the backend found beside `host_dir` without arguments, handing it `token` in
  /// TESSALY_SESSION_TOKEN. Failures print one diagnostic line; the app runs on without a backend.
  void start(const std::filesystem::path& host_dir, const std::string& token);

  /// The pid of the started child, if one was started.
  std::optional<pid_t> pid() const;

 private:
  mutable std::mutex mutex_;
  std::optional<BackendChild> slot_;
};

/// The backend executable beside the host: `binaries/tessaly-backend`, else `tessaly-backend`.
/// On failure returns nothing and sets `error` to a readable reason.
std::optional<std::filesystem::path> resolve_backend(const std::filesystem::path& host_dir,
                                                     std::string& error);

/// `startBackend`: kill stale backends, then start the child into `sidecar`. The 400 ms pause
/// that lets a killed backend's port go is taken only when one was killed, and then on the main
/// loop, so the window is drawn meanwhile.
void start_backend(BackendSidecar& sidecar, const std::filesystem::path& host_dir,
                   const std::string& token);

}  // namespace tessaly::host
