// Helper of scripts/host-smoke.sh.
//
// Named "tessaly-backend" it is the stub backend: it appends "start ..." to $TESSALY_STUB_LOG
// (its arguments and whether it got the session token), writes a few megabytes to stdout and
// stderr (a host that does not drain them would block it), then answers HTTP on
// 127.0.0.1:8000 like the backend's CORS edge and logs each request. It runs until killed.
//
// Under any other name it is a tool:
//   now                 print the monotonic clock in milliseconds
//   watch LOG EXE       start EXE without arguments, print its pid, log "died ..." when it ends
//   lo-up               bring the loopback interface up (in a fresh network namespace)
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The monotonic clock is shared by all processes on the machine, so times logged by the stub and
// by watch can be subtracted from each other, and setting the wall clock does not disturb them.
// For example, 12 s and 345678901 ns give 12345.
long long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A null path, as when TESSALY_STUB_LOG is unset, turns logging off.
void append(const char* path, const std::string& line) {
  if (!path) return;
  // O_APPEND and a single write per line keep processes that share the log from overwriting each
  // other's entries.
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) < 0) perror("write");
  ::close(fd);
}

// `name` must be in lower case, because the search runs on a lowered copy. The value is cut from
// the original, at the same offsets, so a token keeps its case. A missing header and an empty one
// both give "".
std::string header(const std::string& request, const char* name) {
  const std::string wanted = std::string("\r\n") + name + ":";
  std::string lower = request;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find(wanted);
  if (at == std::string::npos) return "";
  size_t start = at + wanted.size();
  while (start < request.size() && request[start] == ' ') ++start;
  return request.substr(start, request.find("\r\n", start) - start);
}

void serve_one(int client, const char* log, const std::string& token) {
  std::string request;
  char buffer[4096];
  // Stops at the blank line that ends the headers, or at 64 KB; a request body is not waited for.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const ssize_t got = ::read(client, buffer, sizeof buffer);
    if (got <= 0) return;
    request.append(buffer, static_cast<size_t>(got));
  }
  const std::string line = request.substr(0, request.find("\r\n"));
  const std::string method = line.substr(0, line.find(' '));
  // For "GET /health HTTP/1.1" the method has 3 characters and the last space is at 11, so this
  // takes 11 - 3 - 1 = 7 characters from position 4: "/health".
  const std::string path = line.substr(method.size() + 1, line.rfind(' ') - method.size() - 1);
  const std::string origin = header(request, "origin");
  const std::string auth = header(request, "authorization");
  // Without a session token of its own the stub reports any authorization header as "bad", never
  // "ok".
  const char* auth_state =
      auth.empty() ? "none" : (!token.empty() && auth == "Bearer " + token ? "ok" : "bad");
  append(log, "request method=" + method + " path=" + path +
                  " origin=" + (origin.empty() ? "-" : origin) + " auth=" + auth_state +
                  " ms=" + std::to_string(now_ms()));

  const std::string cors =
      "Access-Control-Allow-Origin: " + (origin.empty() ? std::string("*") : origin) +
      "\r\nVary: Origin\r\n";
  std::string reply;
  // A browser sends this preflight before a cross-origin request with an authorization header, and
  // withholds the real request if the answer does not allow it.
  if (method == "OPTIONS") {
    reply = "HTTP/1.1 204 No Content\r\n" + cors +
            "Access-Control-Allow-Methods: GET, POST, PUT, DELETE, OPTIONS\r\n"
            "Access-Control-Allow-Headers: authorization, content-type\r\n"
            "Content-Length: 0\r\nConnection: close\r\n\r\n";
  } else {
    // This is a prefix test, so "/health?x=1" matches too.
    const std::string body = path.rfind("/health", 0) == 0 ? R"({"status":"ok"})" : "[]";
    reply = "HTTP/1.1 200 OK\r\n" + cors +
            "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
  }
  if (::write(client, reply.data(), reply.size()) < 0) perror("write");
}

int stub(int argc) {
  const char* log = std::getenv("TESSALY_STUB_LOG");
  const char* token_env = std::getenv("TESSALY_SESSION_TOKEN");
  const std::string token = token_env ? token_env : "";
  // Logged before the flood, while "output-written" follows it: a host that does not drain the
  // pipes leaves only the first entry.
  append(log, "start pid=" + std::to_string(::getpid()) + " ms=" + std::to_string(now_ms()) +
                  " args=" + std::to_string(argc - 1) + " token=" + (token.empty() ? "-" : token));

  const std::string noise(64 * 1024, 'x');
  for (int i = 0; i < 32; ++i) {  // 2 MB each way: far beyond a pipe's buffer
    if (::write(1, noise.data(), noise.size()) < 0 || ::write(2, noise.data(), noise.size()) < 0)
      break;
  }
  append(log, "output-written pid=" + std::to_string(::getpid()));

  const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Lets a restarted stub bind while old connections on the port are still in TIME_WAIT; a live
  // listener still makes bind fail.
  const int yes = 1;
  ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(8000);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(server, 16) != 0) {
    append(log, std::string("bind-failed ") + std::strerror(errno));
    // Stays alive after the failure, so the process can still be found and killed like a working
    // backend.
    for (;;) ::pause();
  }
  append(log, "listening pid=" + std::to_string(::getpid()));
  for (;;) {
    const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    serve_one(client, log, token);
    ::close(client);
  }
}

int watch(const char* log, const char* exe) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Only the child is redirected; the parent's stdout must carry nothing but the pid.
    const int null = ::open("/dev/null", O_WRONLY);  // the stub floods its output
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(exe, exe, static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  std::printf("%d\n", child);
  // Into a pipe stdout is fully buffered, so without the flush the reader would get the pid only
  // after the child's death.
  std::fflush(stdout);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A SIGKILLed child logs signal=9, one that exited by itself signal=0.
  append(log, "died pid=" + std::to_string(child) + " ms=" + std::to_string(now_ms()) +
                  " signal=" + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0));
  return 0;
}

int loopback_up() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) return 1;
  // The flags are read first and only IFF_UP is added, so the others keep their values.
  request.ifr_flags |= IFF_UP;
  return ::ioctl(fd, SIOCSIFFLAGS, &request) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = argv[0];
  // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole name is compared.
  if (self.substr(self.rfind('/') + 1) == "tessaly-backend") return stub(argc);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "now") {
    std::printf("%lld\n", now_ms());
    return 0;
  }
  // The count of 4 includes the program name; a wrong count falls through to the usage text and
  // status 2.
  if (command == "watch" && argc == 4) return watch(argv[2], argv[3]);
  if (command == "lo-up") return loopback_up();
  std::fprintf(stderr, "usage: tessaly-smoke-helper now | watch LOG EXE | lo-up\n");
  return 2;
}
