#pragma once
// Deadlines on reading a request: a connection that takes longer than `headers` to send its
// request line and headers (counted from its arrival, or from the previous answer on a kept-alive
// connection), or longer than `body` to send its body, is cut off. Without them a few slow
// connections sending a byte a second would hold the service's workers for hours.
//
// cpp-httplib 0.11 reads with a timeout per read only, so a watchdog thread follows the
// connections (core/sockets.hpp) and the phases the server reports, and shuts down a connection
// whose phase ran out of time.
#include <httplib.h>

#include <sys/types.h>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace tessaly::core {

class ReadDeadlines {
 public:
  using Clock = std::chrono::steady_clock;

  ReadDeadlines(std::chrono::milliseconds headers, std::chrono::milliseconds body);
  ReadDeadlines(const ReadDeadlines&) = delete;
  ReadDeadlines& operator=(const ReadDeadlines&) = delete;
  ~ReadDeadlines();

  /// Starts watching the connections accepted on `port`.
  void start(int port);
  void stop();

  /// The request's headers are in; its body, if it has one, is read next.
  void headers_read(const httplib::Request& req, bool has_body);
  /// The handler runs: no deadline while it works.
  void handling(const httplib::Request& req);
  /// The answer is sent: the connection may now wait for its next request.
  void answered(const httplib::Request& req);

 private:
  enum class Phase { kHeaders, kBody, kHandling };
  struct PeerState {
    Phase phase;
    Clock::time_point since;
  };
  struct Connection {
    Clock::time_point first_seen;
  };

  void mark(const httplib::Request& req, Phase phase);
  void watch();
  void check_once();

  const std::chrono::milliseconds headers_;
  const std::chrono::milliseconds body_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, PeerState> peers_;   // "address:port" → what its connection is doing
  std::map<ino_t, Connection> connections_;  // by socket inode; only the watchdog touches it
  std::thread thread_;
};

}  // namespace tessaly::core
