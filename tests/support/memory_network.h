#pragma once
// The built-in modem's network in memory, for tests: hosts that answer, refuse, are unknown or
// never answer; callers a test sends to the modem's listening port; and the far end of every
// call, which the test speaks for. A clock moved by hand drives the port.
//
// Copies of a MemoryNetwork share one world, so a test keeps a copy while the port owns another.

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/link_port.h"
#include "link/transport/modem_network.h"

namespace vesk {

class ManualClock {
 public:
  double now_ms() const { return now_ms_; }
  void advance(double milliseconds) { now_ms_ += milliseconds; }
  // A port's pause takes a millisecond of this clock.
  PortClock port_clock();

 private:
  double now_ms_ = 0;
};

// Both directions of one call.
struct MemoryPipe {
  std::string to_modem;
  std::string to_peer;
  bool modem_closed = false;
  bool peer_closed = false;
  // The line went dead without a word: nothing more arrives and sends fail.
  bool broken = false;
  // How much of the peer's side may be waiting unread before the modem's sends stall.
  std::size_t peer_window = std::numeric_limits<std::size_t>::max();
  // The most the modem asked for in one receive.
  std::size_t largest_receive = 0;
  // How many sends handed over bytes.
  std::size_t sends = 0;
};

// The test's end of one call.
class MemoryPeer {
 public:
  explicit MemoryPeer(std::shared_ptr<MemoryPipe> pipe) : pipe_(std::move(pipe)) {}

  void send(std::string_view bytes) { pipe_->to_modem += bytes; }
  // What the modem sent, taken.
  std::string take_received();
  void hang_up() { pipe_->peer_closed = true; }
  void break_line() { pipe_->broken = true; }
  void set_window(std::size_t bytes) { pipe_->peer_window = bytes; }
  bool modem_hung_up() const { return pipe_->modem_closed; }
  // Bytes sent that the modem has not read yet.
  std::size_t unread_by_modem() const { return pipe_->to_modem.size(); }
  std::size_t largest_receive() const { return pipe_->largest_receive; }
  std::size_t sends() const { return pipe_->sends; }

 private:
  std::shared_ptr<MemoryPipe> pipe_;
};

enum class HostAnswer { answers, refuses, never_answers };

struct PlacedCall {
  std::string host;
  int port = 0;
  HostAnswer answer = HostAnswer::answers;
  bool known = false;
  // The far end, there as soon as the call was placed when the host answers.
  std::shared_ptr<MemoryPeer> peer;
  bool abandoned = false;
};

class MemoryNetwork : public ModemNetwork {
 public:
  MemoryNetwork();

  // How calls to `host` go, on every port; a host never set is a name not found.
  void set_host(const std::string& host, HostAnswer answer);
  // Every call the modem placed, oldest first.
  const std::vector<std::shared_ptr<PlacedCall>>& calls() const;
  // A caller on `port`: its far end, or nothing when nobody listens there (refused).
  std::shared_ptr<MemoryPeer> call_in(int port);
  bool listening_on(int port) const;
  // Makes `port` unusable for listening, as one in use by another program.
  void occupy(int port);
  // The addresses the machine is reached by (none unless set).
  void set_local_addresses(std::vector<std::string> addresses);

  std::unique_ptr<OutgoingCall> call(const std::string& host, int port) override;
  ListenResult listen(int port) override;
  std::vector<std::string> local_addresses() override;

 private:
  struct World;
  std::shared_ptr<World> world_;
};

}  // namespace vesk
