// The server itself: its port is never shared, slow connections cannot hold it up, and odd
// addresses get a 4xx.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/backend_process.hpp"
#include "support/test_service.hpp"

namespace tessaly::testing {
namespace {

using namespace std::chrono_literals;

/// A raw TCP connection to the service, for requests no well-behaved client sends.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  ~RawConnection() { ::close(fd_); }

  bool connected() const { return connected_; }
  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  /// True when the service closed the connection (end of stream or a reset) within `wait`.
  bool closed_by_service(std::chrono::milliseconds wait) {
    pollfd probe{fd_, POLLIN, 0};
    if (::poll(&probe, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buffer[4096];
    ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    while (got > 0) got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);  // an answer, then EOF
    return got == 0 || (got < 0 && errno != EAGAIN);
  }

 private:
  int fd_;
  bool connected_ = false;
};

TEST(Server, ThePortIsNeverSharedWithAnotherProcess) {
  TestService service;
  core::ServerOptions options;
  options.port = service.port();
  core::HttpApi second(options);
  EXPECT_EQ(second.bind(), 0) << "a second server could listen on the same port";

  BackendProcess backend(service.home().path(), service.port());
  EXPECT_EQ(backend.wait_for_exit(20s), 1);
  EXPECT_NE(backend.output().find("cannot listen on 127.0.0.1:" + std::to_string(service.port()) +
                                  " (is another Tessaly running?)"),
            std::string::npos)
      << backend.output();
  EXPECT_EQ(service.get("/api/settings").status, 200);
}

TEST(Server, OddAddressesAndQueriesAre4xx) {
  TestService service;
  auto client = service.raw_client();
  auto bad_query = client.Get("/api/projects/settings?root_path=%FF%FE", service.auth_headers());
  ASSERT_TRUE(bad_query);
  EXPECT_EQ(bad_query->status, 400);
  EXPECT_NE(bad_query->body.find("UTF-8"), std::string::npos) << bad_query->body;

  auto bad_part = client.Delete("/api/projects/recent/%C0%AF", service.auth_headers());
  ASSERT_TRUE(bad_part);
  EXPECT_EQ(bad_part->status, 400);

  auto long_path =
      client.Delete("/api/projects/recent/" + std::string(6000, 'a'), service.auth_headers());
  ASSERT_TRUE(long_path);
  EXPECT_EQ(long_path->status, 414);
  EXPECT_EQ(service.get("/api/settings").status, 200);
}

TEST(Server, SlowConnectionsNeitherStarveTheAuthorNorLinger) {
  TestService service([](core::ServerOptions& options) {
    options.header_deadline = 1500ms;
    options.body_deadline = 1500ms;
  });
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 40; ++i) {
    slow.push_back(std::make_unique<RawConnection>(service.port()));
    ASSERT_TRUE(slow.back()->connected());
  }
  auto body_only = std::make_unique<RawConnection>(service.port());
  const std::string port = std::to_string(service.port());
  ASSERT_TRUE(body_only->send(
      "PUT /api/settings HTTP/1.1\r\nHost: localhost:" + port + "\r\nAuthorization: Bearer " +
      TestService::kToken + "\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n{"));
  // A byte every 200 ms from each, all along: no single read ever waits long, but the headers
  // never end.
  const std::string request = "GET /api/settings HTTP/1.1\r\nHost: localhost:" + port + "\r\n";
  std::atomic<bool> dribbling{true};
  std::thread dribbler([&] {
    for (size_t at = 0; dribbling; at = (at + 1) % request.size()) {
      for (auto& connection : slow) connection->send(request.substr(at, 1));
      body_only->send(" ");
      std::this_thread::sleep_for(200ms);
    }
  });

  // The author's own request is answered at once, however many slow connections are open.
  auto client = service.raw_client();
  client.set_read_timeout(3, 0);
  auto answer = client.Get("/api/settings", service.auth_headers());
  EXPECT_TRUE(answer && answer->status == 200);

  // Past the deadlines every slow connection has been cut off.
  for (auto& connection : slow) EXPECT_TRUE(connection->closed_by_service(5s));
  EXPECT_TRUE(body_only->closed_by_service(5s));
  dribbling = false;
  dribbler.join();
  EXPECT_EQ(service.get("/api/settings").status, 200);
}

}  // namespace
}  // namespace tessaly::testing
