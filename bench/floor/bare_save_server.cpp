// The floor a save over HTTP is measured against: a bare loopback server on the same HTTP library
// that takes a POSTed body and writes it atomically (temp file, write, fsync, rename, fsync of the
// folder), with no parsing, checks or history.
//   bench_bare_save_server PORT FOLDER   (answers until it is ended)
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool write_atomic(const std::string& folder, const std::string& body) {
  const std::string temp = folder + "/.bare-save.tmp";
  const std::string target = folder + "/bare-save.md";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size()) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok && ::rename(temp.c_str(), target.c_str()) == 0;
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ok = ok && dir >= 0 && ::fsync(dir) == 0;
  if (dir >= 0) ::close(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string folder = argv[2];
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.set_payload_max_length(64 << 20);
  server.Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"status":"ok"})", "application/json");
  });
  server.Post("/save", [&](const httplib::Request& req, httplib::Response& res) {
    if (!write_atomic(folder, req.body)) res.status = 500;
    res.set_content(R"({"saved":true})", "application/json");
  });
  return server.listen("127.0.0.1", std::atoi(argv[1])) ? 0 : 1;
}
