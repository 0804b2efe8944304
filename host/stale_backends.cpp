#include "stale_backends.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessaly::host {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A SIGKILLed process goes within milliseconds; the bound only keeps an unkillable one (stuck in
// the kernel) from freezing the window forever.
constexpr auto kill_wait_limit = std::chrono::seconds(3);

bool real_uid_is(const fs::path& dir, uid_t uid) {
  std::ifstream status(dir / "status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) == 0) {
      try {
        return std::stoul(line.substr(4)) == uid;
      } catch (...) {
        return false;
      }
    }
  }
  return false;
}

bool exe_named(const fs::path& dir, std::string_view exe_name) {
  std::error_code error;
  std::string target = fs::read_symlink(dir / "exe", error).string();
  if (error) return false;  // kernel threads, zombies, or not ours to read
  constexpr std::string_view deleted = " (deleted)";  // the binary was rebuilt while it ran
  if (target.size() > deleted.size() && target.ends_with(deleted))
    target.resize(target.size() - deleted.size());
  return fs::path(target).filename() == exe_name;
}

bool is_match(const fs::path& dir, uid_t uid, std::string_view exe_name) {
  return real_uid_is(dir, uid) && exe_named(dir, exe_name);
}

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int pidfd_send_signal(int fd, int sig) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
}

/// Gone means no longer running: exited (a zombie not yet reaped counts) or absent.
bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const size_t paren = text.rfind(')');
  return paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] == 'Z' ||
         text[paren + 2] == 'X';
}

/// Kills one process and waits until it has ended. A pidfd pins the process, so a pid reused
/// between the check and the signal cannot hit a stranger.
void kill_and_wait(pid_t pid, uid_t uid, Clock::time_point deadline) {
  const fs::path dir = fs::path("/proc") / std::to_string(pid);
  const int fd = pidfd_open(pid);
  if (fd >= 0) {
    if (is_match(dir, uid, backend_name) && pidfd_send_signal(fd, SIGKILL) == 0) {
      pollfd entry{fd, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
    }
    ::close(fd);
    return;
  }
  if (errno != ENOSYS && errno != EPERM) return;  // already gone
  // Kernels without pidfds: plain kill, then watch /proc.
  if (!is_match(dir, uid, backend_name) || ::kill(pid, SIGKILL) != 0) return;
  while (!gone(pid) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

std::vector<pid_t> find_processes(const fs::path& proc_root, uid_t uid, pid_t self,
                                  std::string_view exe_name) {
  std::vector<pid_t> found;
  std::error_code error;
  for (fs::directory_iterator it(proc_root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = 0;
    try {
      pid = static_cast<pid_t>(std::stol(name));
    } catch (...) {
      continue;
    }
    if (pid != self && is_match(it->path(), uid, exe_name)) found.push_back(pid);
  }
  return found;
}

size_t kill_stale_backends() {
  const uid_t uid = ::getuid();
  const auto deadline = Clock::now() + kill_wait_limit;
  const auto stale = find_processes("/proc", uid, ::getpid(), backend_name);
  for (pid_t pid : stale) kill_and_wait(pid, uid, deadline);
  return stale.size();
}

}  // namespace tessaly::host
