#include "sidecar.hpp"

#include <array>
#include <chrono>
#include <csignal>
#include <iostream>

#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "stale_backends.hpp"

namespace tessaly::host {
namespace {

namespace fs = std::filesystem;

constexpr auto stale_pause = std::chrono::milliseconds(400);

/// Reads both pipes until each is closed (the child ended and its output is exhausted) or until
/// `stop_fd` fires, throwing every byte away. Output in any volume never blocks the backend.
void drain(int stdout_fd, int stderr_fd, int stop_fd) {
  std::array<pollfd, 3> fds{{{stdout_fd, POLLIN, 0}, {stderr_fd, POLLIN, 0}, {stop_fd, POLLIN, 0}}};
  std::array<char, 64 * 1024> buffer{};
  int open_pipes = 2;
  while (open_pipes > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got > 0 || (got < 0 && errno == EINTR)) continue;
      ::close(fds[i].fd);
      fds[i].fd = -1;  // poll ignores negative descriptors
      --open_pipes;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd >= 0) ::close(fds[i].fd);
  }
}

/// Runs in the child between fork and exec: die with the host, even when the host is killed.
/// The signal follows the thread that spawned the child; start-up spawns from the main thread,
/// which lives as long as the host.
void child_setup(gpointer parent_pid) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The host may already have died before prctl took effect.
  if (::getppid() != static_cast<pid_t>(GPOINTER_TO_INT(parent_pid))) ::_exit(1);
}

void reap(GPid pid, gint /*status*/, gpointer /*data*/) { g_spawn_close_pid(pid); }

}  // namespace

BackendChild::BackendChild(pid_t pid, int stdout_fd, int stderr_fd)
    : pid_(pid), stop_fd_(::eventfd(0, EFD_CLOEXEC)) {
  drain_ = std::thread(drain, stdout_fd, stderr_fd, stop_fd_);
}

BackendChild::~BackendChild() {
  const uint64_t one = 1;
  if (stop_fd_ >= 0 && ::write(stop_fd_, &one, sizeof one) < 0) {
    // Without the stop signal the drain still ends once the (killed) child's pipes close.
  }
  if (drain_.joinable()) drain_.join();
  if (stop_fd_ >= 0) ::close(stop_fd_);
}

BackendSidecar::~BackendSidecar() {
  kill_stale_backends();
  std::lock_guard lock(mutex_);
  slot_.reset();
}

std::optional<pid_t> BackendSidecar::pid() const {
  std::lock_guard lock(mutex_);
  if (!slot_) return std::nullopt;
  return slot_->pid();
}

std::optional<fs::path> resolve_backend(const fs::path& host_dir, std::string& error) {
  const std::array candidates{host_dir / "binaries" / backend_name, host_dir / backend_name};
  for (const auto& candidate : candidates) {
    std::error_code ignored;
    if (fs::is_regular_file(candidate, ignored) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  error = "no executable " + candidates[0].string() + " or " + candidates[1].string();
  return std::nullopt;
}

void BackendSidecar::start(const fs::path& host_dir, const std::string& token) {
  std::string error;
  const auto exe = resolve_backend(host_dir, error);
  if (!exe) {
    std::cerr << "Sidecar 'tessaly-backend' not found: " << error << std::endl;
    return;
  }

  gchar** env = g_environ_setenv(g_get_environ(), "TESSALY_SESSION_TOKEN", token.c_str(), TRUE);
  const std::string program = exe->string();
  gchar* argv[] = {const_cast<gchar*>(program.c_str()), nullptr};  // no arguments
  GPid pid = 0;
  int out_fd = -1;
  int err_fd = -1;
  GError* spawn_error = nullptr;
  // The child inherits the working directory; its stdin is /dev/null (nothing is ever written).
  const gboolean ok = g_spawn_async_with_pipes(
      nullptr, argv, env,
      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_CLOEXEC_PIPES), child_setup,
      GINT_TO_POINTER(::getpid()), &pid, nullptr, &out_fd, &err_fd, &spawn_error);
  g_strfreev(env);
  if (!ok) {
    std::cerr << "Failed to spawn backend sidecar: " << spawn_error->message << std::endl;
    g_error_free(spawn_error);
    return;
  }
  // The child is reaped when it ends; the host never restarts or signals it through this handle.
  g_child_watch_add(pid, reap, nullptr);

  std::lock_guard lock(mutex_);
  slot_.reset();  // an earlier child is released without a signal
  slot_.emplace(pid, out_fd, err_fd);
}

void start_backend(BackendSidecar& sidecar, const fs::path& host_dir, const std::string& token) {
  if (kill_stale_backends() == 0) {
    sidecar.start(host_dir, token);
    return;
  }
  struct Pending {
    BackendSidecar* sidecar;
    fs::path host_dir;
    std::string token;
  };
  auto* pending = new Pending{&sidecar, host_dir, token};
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(stale_pause.count()),
      [](gpointer data) -> gboolean {
        auto* later = static_cast<Pending*>(data);
        later->sidecar->start(later->host_dir, later->token);
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<Pending*>(data); });
}

}  // namespace tessaly::host
