#pragma once
// The connections this process has accepted, found through /proc/self/fd (cpp-httplib 0.11 does
// not hand out a request's socket).
#include <sys/types.h>

#include <string>
#include <vector>

namespace tessaly::core {

struct AcceptedSocket {
  int fd = -1;
  ino_t inode = 0;  // tells a connection from a later one that reuses its descriptor
  std::string peer_address;
  int peer_port = 0;
};

/// Every open TCP connection whose local end is `local_port` (a listening socket is not one).
std::vector<AcceptedSocket> accepted_sockets(int local_port);

/// The descriptor of the connection from `peer_address`:`peer_port` to `local_port`, else -1.
int find_accepted_socket(int local_port, const std::string& peer_address, int peer_port);

/// True while `fd` is still the connection `inode` names.
bool same_socket(int fd, ino_t inode);

}  // namespace tessaly::core
