// meet_load_relay: the floor the meeting service is measured against. One thread, one epoll
// set, no protocol: two connections that open with the same 8-byte pairing key are joined, and
// from then on every byte read from one is written to the other until either closes, which
// closes both. The key is all the pairing there is, because the benchmark's pairs come from
// several driver processes at once and the order of accepts says nothing about which
// connections belong together.
//
// Readiness is level-triggered and each readiness gets one read of up to 64 KiB, so a relayed
// message costs one recv and one send; the epoll set is changed only when a peer cannot take
// what was read (TCP's flow control) or a connection waits for its pair.
//
//   meet_load_relay [--port N]      listens on 127.0.0.1 (port 0 picks a free one), until
//                                   SIGTERM or SIGINT; prints "listening on 127.0.0.1:PORT"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t kKeyBytes = 8;
constexpr int kEventsAtOnce = 256;

// One per descriptor number; the generation tells an event of a closed connection from one of
// a new connection that got the same number within the same batch of events.
struct Connection {
  std::uint32_t generation = 0;
  bool open = false;
  int peer = -1;
  std::size_t key_bytes = 0;
  unsigned char key[kKeyBytes] = {};
  // What the epoll set watches for it.
  bool reading = true;
  bool writing = false;
  // Bytes read from it that its peer could not take yet; it is not read again until they are
  // gone.
  std::string unsent;
};

class Relay {
 public:
  Relay(int listener, int signals) : listener_(listener), signals_(signals) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    control(EPOLL_CTL_ADD, listener_, EPOLLIN, kListenerTag);
    control(EPOLL_CTL_ADD, signals_, EPOLLIN, kSignalTag);
  }

  int run() {
    epoll_event events[kEventsAtOnce];
    for (;;) {
      const int count = ::epoll_wait(epoll_, events, kEventsAtOnce, -1);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count < 0) {
        std::perror("meet_load_relay: epoll_wait");
        return 1;
      }
      for (int index = 0; index < count; ++index) {
        const std::uint64_t tag = events[index].data.u64;
        if (tag == kListenerTag) {
          accept_all();
        } else if (tag == kSignalTag) {
          return 0;
        } else {
          const int fd = static_cast<int>(tag & 0xffffffffU);
          if (fd < static_cast<int>(connections_.size()) && connections_[fd].open &&
              connections_[fd].generation == static_cast<std::uint32_t>(tag >> 32)) {
            serve(fd, events[index].events);
          }
        }
      }
    }
  }

 private:
  static constexpr std::uint64_t kListenerTag = ~std::uint64_t{0};
  static constexpr std::uint64_t kSignalTag = ~std::uint64_t{0} - 1;

  void control(int operation, int fd, std::uint32_t events, std::uint64_t tag) const {
    epoll_event event{};
    event.events = events;
    event.data.u64 = tag;
    ::epoll_ctl(epoll_, operation, fd, &event);
  }

  std::uint64_t tag_of(int fd) const {
    return (std::uint64_t{connections_[fd].generation} << 32) | static_cast<std::uint32_t>(fd);
  }

  // Makes the epoll set watch what the connection's flags say.
  void watch(int fd, bool reading, bool writing) {
    Connection& connection = connections_[fd];
    if (connection.reading == reading && connection.writing == writing) {
      return;
    }
    connection.reading = reading;
    connection.writing = writing;
    control(EPOLL_CTL_MOD, fd, EPOLLRDHUP | (reading ? EPOLLIN : 0U) | (writing ? EPOLLOUT : 0U),
            tag_of(fd));
  }

  void accept_all() {
    for (;;) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0 && errno == EINTR) {
        continue;
      }
      if (fd < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
          std::fprintf(stderr, "meet_load_relay: accept: %s\n", std::strerror(errno));
        }
        return;
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      if (fd >= static_cast<int>(connections_.size())) {
        connections_.resize(static_cast<std::size_t>(fd) + 1);
      }
      Connection& connection = connections_[fd];
      const std::uint32_t generation = connection.generation + 1;
      connection = Connection{};
      connection.generation = generation;
      connection.open = true;
      control(EPOLL_CTL_ADD, fd, EPOLLIN | EPOLLRDHUP, tag_of(fd));
    }
  }

  void serve(int fd, std::uint32_t events) {
    Connection& connection = connections_[fd];
    if ((events & (EPOLLERR | EPOLLHUP)) != 0) {
      return close_pair(fd);
    }
    if (connection.peer < 0) {
      return wait_for_pair(fd, events);
    }
    if ((events & EPOLLOUT) != 0) {
      // It can take the bytes its peer read for it earlier.
      const int source = connection.peer;
      if (flush(source)) {
        watch(fd, connection.reading, false);
        watch(source, true, connections_[source].writing);
      }
    }
    if (connections_[fd].open && connections_[fd].reading &&
        (events & (EPOLLIN | EPOLLRDHUP)) != 0) {
      relay(fd);
    }
  }

  // The first bytes of a connection name its pair. Bytes that come before the pair is whole
  // stay in the kernel; a hang-up ends the wait.
  void wait_for_pair(int fd, std::uint32_t events) {
    Connection& connection = connections_[fd];
    if (connection.key_bytes == kKeyBytes) {
      if ((events & EPOLLRDHUP) != 0) {
        return close_pair(fd);
      }
      return watch(fd, false, false);
    }
    const ssize_t count =
        ::recv(fd, connection.key + connection.key_bytes, kKeyBytes - connection.key_bytes, 0);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      return;
    }
    if (count <= 0) {
      return close_pair(fd);
    }
    connection.key_bytes += static_cast<std::size_t>(count);
    if (connection.key_bytes < kKeyBytes) {
      return;
    }
    std::uint64_t key = 0;
    std::memcpy(&key, connection.key, kKeyBytes);
    const auto waiting = waiting_.find(key);
    if (waiting == waiting_.end()) {
      waiting_.emplace(key, fd);
      return;
    }
    const int other = waiting->second;
    waiting_.erase(waiting);
    connection.peer = other;
    connections_[other].peer = fd;
    watch(other, true, false);
  }

  // One read of what `source` has, written to its peer.
  void relay(int source) {
    static char buffer[65536];
    const ssize_t count = ::recv(source, buffer, sizeof buffer, 0);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      return;
    }
    if (count <= 0) {
      return close_pair(source);
    }
    connections_[source].unsent.assign(buffer, static_cast<std::size_t>(count));
    if (!flush(source) && connections_[source].open) {
      const int target = connections_[source].peer;
      watch(source, false, connections_[source].writing);
      watch(target, connections_[target].reading, true);
    }
  }

  // Sends the bytes read from `source` to its peer; false if some must wait or the pair ended.
  bool flush(int source) {
    std::string& unsent = connections_[source].unsent;
    const int target = connections_[source].peer;
    while (!unsent.empty()) {
      const ssize_t sent = ::send(target, unsent.data(), unsent.size(), MSG_NOSIGNAL);
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return false;
      }
      if (sent < 0 && errno == EINTR) {
        continue;
      }
      if (sent < 0) {
        close_pair(source);
        return false;
      }
      unsent.erase(0, static_cast<std::size_t>(sent));
    }
    // A relay this small keeps no buffer between bursts.
    std::string().swap(unsent);
    return true;
  }

  void close_one(int fd) {
    Connection& connection = connections_[fd];
    if (!connection.open) {
      return;
    }
    if (connection.peer < 0 && connection.key_bytes == kKeyBytes) {
      std::uint64_t key = 0;
      std::memcpy(&key, connection.key, kKeyBytes);
      waiting_.erase(key);
    }
    connection.open = false;
    std::string().swap(connection.unsent);
    ::close(fd);
  }

  void close_pair(int fd) {
    const int peer = connections_[fd].peer;
    close_one(fd);
    if (peer >= 0) {
      close_one(peer);
    }
  }

  int listener_;
  int signals_;
  int epoll_ = -1;
  std::vector<Connection> connections_;
  std::unordered_map<std::uint64_t, int> waiting_;
};

int open_listener(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    std::fprintf(stderr, "meet_load_relay: cannot listen on 127.0.0.1:%d: %s\n", port,
                 std::strerror(errno));
    return -1;
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("listening on 127.0.0.1:%d\n", ntohs(address.sin_port));
  std::fflush(stdout);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  if (argc == 3 && std::strcmp(argv[1], "--port") == 0) {
    char* end = nullptr;
    const long value = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || value < 0 || value > 65535) {
      std::fprintf(stderr, "meet_load_relay: --port needs a number from 0 to 65535\n");
      return 2;
    }
    port = static_cast<int>(value);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: meet_load_relay [--port N]\n");
    return 2;
  }
  // Each connection is a descriptor: take all the system allows.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGTERM);
  sigaddset(&stopping, SIGINT);
  ::sigprocmask(SIG_BLOCK, &stopping, nullptr);
  const int signals = ::signalfd(-1, &stopping, SFD_NONBLOCK | SFD_CLOEXEC);
  const int listener = open_listener(port);
  if (listener < 0 || signals < 0) {
    return 1;
  }
  Relay relay(listener, signals);
  return relay.run();
}
