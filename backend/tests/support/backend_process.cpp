/*
 * Starts the backend binary as a child with its own HOME, session token and port, and sends its
 * output to a log file under that HOME. A caller constructs the object, polls until the health
 * route answers, then lets the child exit or kills it. Once wait_for_exit or kill_now has reaped
 * the child, pid_ becomes -1, which turns a later kill, the destructor's included, into a no-op.
 */
#include "support/backend_process.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include <fmt/core.h>

#include "support/temp_home.hpp"

namespace tessaly::testing {

int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero-initialised, so sin_port stays 0 and bind lets the kernel choose an unused port, which
  // getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

BackendProcess::BackendProcess(const std::filesystem::path& home, int port)
    : log_(home / "backend.log"), port_(port ? port : free_port()) {
  const std::string port_text = std::to_string(port_);
  const std::string home_env = "HOME=" + home.string();
  const std::string token_env = fmt::format("TESSALY_SESSION_TOKEN={}", kToken);
  // This list replaces the inherited environment, so the child sees these three variables and
  // nothing else from the test run. The nullptr ends the list for execle.
  std::vector<const char*> env = {home_env.c_str(), token_env.c_str(), "PATH=/usr/bin:/bin",
                                  nullptr};
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // When exec fails, the child leaves through _exit(127), which skips the exit handlers and
  // buffered output it copied from the test process.
  if (pid_ == 0) {
    // Append mode keeps the earlier output when a second process is started on the same home.
    FILE* out = std::fopen(log_.c_str(), "a");
    if (out) {
      ::dup2(::fileno(out), 1);
      ::dup2(::fileno(out), 2);
    }
    ::execle(TESSALY_BACKEND_BIN, TESSALY_BACKEND_BIN, "--port", port_text.c_str(), nullptr,
             const_cast<char**>(env.data()));
    ::_exit(127);
  }
}

BackendProcess::~BackendProcess() {
  if (pid_ > 0) kill_now();
}

bool BackendProcess::wait_until_ready(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    httplib::Client client("127.0.0.1", port_);
    // The second argument is in microseconds: 200 ms for one connection attempt.
    client.set_connection_timeout(0, 200'000);
    if (auto res = client.Get("/health"); res && res->status == 200) return true;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int BackendProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // An exit code of 3 is returned as 3, and death by SIGKILL (9) as 128 + 9 = 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // pid_ is left as it was, so the destructor still kills a child that outlived the timeout.
  return -1;
}

void BackendProcess::kill_now() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string BackendProcess::output() const { return read_text(log_); }

}  // namespace tessaly::testing
