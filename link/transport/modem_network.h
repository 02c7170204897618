#pragma once
// What the built-in modem needs of a network: place a call to host:port without waiting,
// follow its progress, listen on a port for callers, and move bytes over an open connection
// without ever blocking. The modem's Hayes logic only sees this interface; TCP/IP stands
// behind it for players, an in-memory double for tests. Closing is letting go of the object.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// What a receive found.
struct Received {
  std::string bytes;
  // The other side hung up or the connection broke; `bytes` still holds what came before.
  bool ended = false;
};

// One open call, placed or answered. Destroying it hangs up.
class ModemConnection {
 public:
  virtual ~ModemConnection() = default;
  // Up to `limit` bytes that have arrived, without waiting.
  virtual Received receive(std::size_t limit) = 0;
  // Hands over as many of `bytes` as the connection takes now: the count, or nothing once the
  // connection is broken. Never raises a signal.
  virtual std::optional<std::size_t> send(std::string_view bytes) = 0;
};

enum class CallProgress { pending, connected, failed };

// Why a call could not be made, as the player is told it. The later ones come from a meeting
// service: its refusals, and the service itself out of reach or not one.
enum class CallFailure {
  refused,
  no_such_host,
  unreachable,
  no_answer,
  no_such_number,
  busy,
  scanning,
  service_unreachable,
  service_full,
  service_refused,
  not_a_service,
  no_service_address,
};

// The failure in a few words, for the window's title: "refused", "no such number", ...
const char* call_failure_words(CallFailure failure);

// A call being placed. Destroying it before it connected abandons it.
class OutgoingCall {
 public:
  virtual ~OutgoingCall() = default;
  // Looks how the call stands, without waiting.
  virtual CallProgress poll() = 0;
  // The connection, once `poll` said connected; hands it over once.
  virtual std::unique_ptr<ModemConnection> take_connection() = 0;
  // Why the call failed, once `poll` said failed.
  virtual CallFailure failure() const = 0;
};

// Callers on one port. Destroying it stops listening: later callers are refused.
class ModemListener {
 public:
  virtual ~ModemListener() = default;
  // The next caller waiting, or nothing; never waits.
  virtual std::unique_ptr<ModemConnection> accept() = 0;
};

enum class ListenFailure { none, port_taken, not_allowed, other };

struct ListenResult {
  std::unique_ptr<ModemListener> listener;
  // Why the port could not be opened, when `listener` is empty: in a few words, and its kind.
  std::string reason;
  ListenFailure failure = ListenFailure::none;
};

class ModemNetwork {
 public:
  virtual ~ModemNetwork() = default;
  // Starts a call to `host` (a name or an address, IPv6 without brackets) on `port`.
  virtual std::unique_ptr<OutgoingCall> call(const std::string& host, int port) = 0;
  // Listens on `port` on every interface, IPv4 and IPv6 where the machine has them.
  virtual ListenResult listen(int port) = 0;
  // The addresses by which other machines can reach this one (no loopback and no IPv6
  // link-local ones), IPv6 without brackets.
  virtual std::vector<std::string> local_addresses() = 0;
};

}  // namespace vesk
