#include "bench/meet_load/socket_census.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

namespace vesk::meet_load {
namespace {

constexpr std::array<const char*, 6> kSlabCaches = {"TCP",    "sock_inode_cache", "filp",
                                                    "dentry", "eventpoll_epi",    "eventpoll_pwq"};

// Every TCP state but LISTEN, TIME_WAIT and CLOSE.
constexpr std::uint32_t kConnectedStates =
    (1U << TCP_ESTABLISHED) | (1U << TCP_SYN_SENT) | (1U << TCP_SYN_RECV) | (1U << TCP_FIN_WAIT1) |
    (1U << TCP_FIN_WAIT2) | (1U << TCP_CLOSE_WAIT) | (1U << TCP_LAST_ACK) | (1U << TCP_CLOSING);

using SocketVisitor = std::function<void(const inet_diag_msg&, const rtattr* attributes, int)>;

// Dumps the TCP sockets of one address family in the given states.
bool dump_sockets(int family, std::uint32_t states, bool memory, const SocketVisitor& visit) {
  const int netlink = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (netlink < 0) {
    return false;
  }
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  message.request.sdiag_family = static_cast<std::uint8_t>(family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = states;
  message.request.idiag_ext = memory ? 1U << (INET_DIAG_SKMEMINFO - 1) : 0;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(netlink, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) < 0) {
    ::close(netlink);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool good = true;
  for (bool done = false; !done;) {
    const ssize_t count = ::recv(netlink, buffer.data(), buffer.size(), 0);
    if (count <= 0) {
      good = false;
      break;
    }
    auto remaining = static_cast<unsigned int>(count);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
      if (header->nlmsg_type == NLMSG_DONE) {
        done = true;
        break;
      }
      if (header->nlmsg_type == NLMSG_ERROR) {
        done = true;
        good = false;
        break;
      }
      const auto* socket_message = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
      const int length = static_cast<int>(header->nlmsg_len) -
                         static_cast<int>(NLMSG_LENGTH(sizeof *socket_message));
      visit(*socket_message, reinterpret_cast<const rtattr*>(socket_message + 1), length);
    }
  }
  ::close(netlink);
  return good;
}

std::uint64_t buffer_bytes(const rtattr* attribute, int length) {
  for (; RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
    if (attribute->rta_type != INET_DIAG_SKMEMINFO) {
      continue;
    }
    std::array<std::uint32_t, SK_MEMINFO_VARS> values{};
    std::memcpy(values.data(), RTA_DATA(attribute),
                std::min<std::size_t>(RTA_PAYLOAD(attribute), sizeof values));
    return std::uint64_t{values[SK_MEMINFO_RMEM_ALLOC]} + values[SK_MEMINFO_WMEM_QUEUED] +
           values[SK_MEMINFO_FWD_ALLOC] + values[SK_MEMINFO_OPTMEM];
  }
  return 0;
}

std::set<unsigned long> socket_inodes(pid_t pid) {
  std::set<unsigned long> inodes;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind("socket:[", 0) == 0) {
      inodes.insert(std::stoul(target.substr(8)));
    }
  }
  return inodes;
}

}  // namespace

SocketMemory socket_memory(int port) {
  SocketMemory memory;
  for (const int family : {AF_INET, AF_INET6}) {
    dump_sockets(family, kConnectedStates, true,
                 [&](const inet_diag_msg& socket, const rtattr* attributes, int length) {
                   if (ntohs(socket.id.idiag_sport) == port) {
                     ++memory.sockets;
                     memory.buffer_bytes += buffer_bytes(attributes, length);
                   }
                 });
  }
  return memory;
}

std::optional<int> listening_port(pid_t pid) {
  const std::set<unsigned long> inodes = socket_inodes(pid);
  std::optional<int> port;
  for (const int family : {AF_INET, AF_INET6}) {
    dump_sockets(family, 1U << TCP_LISTEN, false,
                 [&](const inet_diag_msg& socket, const rtattr*, int) {
                   if (!port && inodes.count(socket.idiag_inode) != 0) {
                     port = ntohs(socket.id.idiag_sport);
                   }
                 });
  }
  return port;
}

std::uint64_t slab_bytes_per_socket() {
  std::uint64_t bytes = 0;
  for (const char* cache : kSlabCaches) {
    std::ifstream size(std::string("/sys/kernel/slab/") + cache + "/slab_size");
    std::uint64_t cache_bytes = 0;
    if (!(size >> cache_bytes)) {
      return 0;
    }
    bytes += cache_bytes;
  }
  return bytes;
}

std::string slab_caches_counted() {
  std::string names;
  for (const char* cache : kSlabCaches) {
    names += (names.empty() ? "" : ", ") + std::string(cache);
  }
  return names;
}

}  // namespace vesk::meet_load
