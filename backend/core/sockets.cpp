/*
 * Finds accepted connections by walking the process's own descriptor table and asking the kernel
 * about each entry. A descriptor is kept when it is a socket, its local port matches and it has an
 * IPv4 or IPv6 peer. The search by peer address runs a fresh walk and returns a bare descriptor
 * number. Since the kernel reuses such numbers, a caller that holds on to one pairs it with the
 * inode recorded here and asks same_socket before relying on it.
 */
#include "core/sockets.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>

namespace tessaly::core {
namespace {

/// The address and port of a socket address; false for anything but IPv4 and IPv6.
bool describe(const sockaddr_storage& address, std::string& text, int& port) {
  char buffer[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &v4->sin_addr, buffer, sizeof buffer);
    port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, buffer, sizeof buffer);
    port = ntohs(v6->sin6_port);
  } else {
    return false;
  }
  text = buffer;
  return true;
}

}  // namespace

std::vector<AcceptedSocket> accepted_sockets(int local_port) {
  std::vector<AcceptedSocket> found;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return found;
  const int own = ::dirfd(dir);
  while (dirent* entry = ::readdir(dir)) {
    // The entries "." and ".." turn into 0 here, so the next test drops them together with the
    // three standard streams. It also drops the descriptor that reads this directory.
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2 || fd == own) continue;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    sockaddr_storage local{}, peer{};
    socklen_t local_length = sizeof local, peer_length = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) != 0) continue;
    std::string local_text;
    int port = 0;
    if (!describe(local, local_text, port) || port != local_port) continue;
    // A listening socket shares the local port but has no peer, so this call fails for it and
    // keeps it out of the result.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0) continue;
    AcceptedSocket socket;
    socket.fd = fd;
    socket.inode = info.st_ino;
    if (!describe(peer, socket.peer_address, socket.peer_port)) continue;
    found.push_back(std::move(socket));
  }
  ::closedir(dir);
  return found;
}

int find_accepted_socket(int local_port, const std::string& peer_address, int peer_port) {
  for (const auto& socket : accepted_sockets(local_port))
    if (socket.peer_port == peer_port && socket.peer_address == peer_address) return socket.fd;
  return -1;
}

bool same_socket(int fd, ino_t inode) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == inode;
}

}  // namespace tessaly::core
