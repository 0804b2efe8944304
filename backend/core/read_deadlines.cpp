/*
 * A watchdog thread periodically lists the accepted sockets and shuts down those whose current
 * phase has outlasted its limit. Server threads report phases through mark(), keyed by peer
 * address and port, while the watchdog keeps its own first-seen times by socket inode. The two
 * meet in check_once(), which needs mutex_ only for the shared phase map.
 */
#include "core/read_deadlines.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <set>

#include "core/log.hpp"
#include "core/sockets.hpp"

namespace tessaly::core {
namespace {

std::string peer_key(const std::string& address, int port) {
  return address + ":" + std::to_string(port);
}

}  // namespace

ReadDeadlines::ReadDeadlines(std::chrono::milliseconds headers, std::chrono::milliseconds body)
    : headers_(headers), body_(body) {}

ReadDeadlines::~ReadDeadlines() { stop(); }

void ReadDeadlines::start(int port) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  port_ = port;
  stopping_ = false;
  thread_ = std::thread([this] { watch(); });
}

void ReadDeadlines::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // The lock is released before the join because watch() must take the mutex again to see the flag
  // and finish.
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ReadDeadlines::headers_read(const httplib::Request& req, bool has_body) {
  mark(req, has_body ? Phase::kBody : Phase::kHandling);
}

void ReadDeadlines::handling(const httplib::Request& req) { mark(req, Phase::kHandling); }

void ReadDeadlines::answered(const httplib::Request& req) { mark(req, Phase::kHeaders); }

void ReadDeadlines::mark(const httplib::Request& req, Phase phase) {
  std::lock_guard lock(mutex_);
  peers_[peer_key(req.remote_addr, req.remote_port)] = {phase, Clock::now()};
}

void ReadDeadlines::watch() {
  // A fifth of the shorter limit, kept within bounds: 500 ms gives a scan every 100 ms, 10 s is
  // held to 250 ms.
  const auto interval = std::clamp(std::min(headers_, body_) / 5, std::chrono::milliseconds(20),
                                   std::chrono::milliseconds(250));
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, interval);
    if (stopping_) break;
    // check_once() locks mutex_ itself, and it is not recursive.
    lock.unlock();
    check_once();
    lock.lock();
  }
}

void ReadDeadlines::check_once() {
  const auto scan_started = Clock::now();
  const auto sockets = accepted_sockets(port_);
  std::set<ino_t> open;
  std::set<std::string> peers_open;
  for (const auto& socket : sockets) {
    open.insert(socket.inode);
    const std::string key = peer_key(socket.peer_address, socket.peer_port);
    peers_open.insert(key);
    // An inode already known keeps its first_seen; a new one counts from this scan.
    auto entry = connections_.try_emplace(socket.inode, Connection{scan_started}).first;

    Phase phase = Phase::kHeaders;
    Clock::time_point since = entry->second.first_seen;
    {
      std::lock_guard lock(mutex_);
      // States of closed connections are dropped at the next scan, so a state found here is this
      // connection's own.
      auto peer = peers_.find(key);
      if (peer != peers_.end()) {
        phase = peer->second.phase;
        since = peer->second.since;
      }
    }
    if (phase == Phase::kHandling) continue;
    const auto limit = phase == Phase::kHeaders ? headers_ : body_;
    if (Clock::now() - since <= limit) continue;
    // The descriptor number may have been reused since the listing, and shutdown would then hit
    // another connection.
    if (!same_socket(socket.fd, socket.inode)) continue;  // closed meanwhile
    log_info("closing a connection from {} that sent its request too slowly", key);
    ::shutdown(socket.fd, SHUT_RDWR);
  }
  std::erase_if(connections_, [&](const auto& entry) { return !open.contains(entry.first); });
  std::lock_guard lock(mutex_);
  // The time test keeps a state reported after the scan began, whose connection the listing may
  // have missed.
  std::erase_if(peers_, [&](const auto& entry) {
    return !peers_open.contains(entry.first) && entry.second.since < scan_started;
  });
}

}  // namespace tessaly::core
