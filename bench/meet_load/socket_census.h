#pragma once
// The kernel's own view of TCP sockets (sock_diag over netlink): which port a process listens
// on, and what the sockets of a local port hold in kernel memory.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vesk::meet_load {

struct SocketMemory {
  int sockets = 0;
  // Queued and reserved buffer memory the kernel charges to those sockets.
  std::uint64_t buffer_bytes = 0;
};

// Connected sockets (not listening, not closed) whose local port is `port`.
SocketMemory socket_memory(int port);

// The IPv4 or IPv6 TCP port that one of the process's sockets listens on, if any.
std::optional<int> listening_port(pid_t pid);

// Slab memory each open, epoll-watched TCP socket over IPv4 takes beyond its buffers: the
// socket, its inode, its file and directory entry, and its epoll entry. 0 if unknown.
std::uint64_t slab_bytes_per_socket();
// The slab caches that figure adds up, for the report.
std::string slab_caches_counted();

}  // namespace vesk::meet_load
