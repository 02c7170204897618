/*
 * Plays both ends of each modem call through a shared MemoryPipe: the modem holds a
 * MemoryConnection, the test a MemoryPeer, and each side moves bytes and sets flags that the other
 * sees at its next look. An outgoing call gets its pipe when it is placed, if the host answers,
 * and hands it over in take_connection. An incoming call queues its pipe with the port's listener
 * until accept takes it. Nothing here blocks or runs by itself, so tests decide the order of
 * events.
 */
#include "tests/support/memory_network.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace vesk {
namespace {

class MemoryConnection : public ModemConnection {
 public:
  explicit MemoryConnection(std::shared_ptr<MemoryPipe> pipe) : pipe_(std::move(pipe)) {}
  MemoryConnection(const MemoryConnection&) = delete;
  MemoryConnection& operator=(const MemoryConnection&) = delete;
  // Destroying the connection is how the modem hangs up; the peer sees it through modem_hung_up().
  ~MemoryConnection() override { pipe_->modem_closed = true; }

  Received receive(std::size_t limit) override {
    pipe_->largest_receive = std::max(pipe_->largest_receive, limit);
    Received received;
    // A broken line looks like silence: no bytes and no end reported, even if some were still
    // waiting.
    if (pipe_->broken) {
      return received;
    }
    const std::size_t count = std::min(limit, pipe_->to_modem.size());
    received.bytes = pipe_->to_modem.substr(0, count);
    pipe_->to_modem.erase(0, count);
    // As on TCP: everything the other side sent comes before its hang-up.
    received.ended = pipe_->peer_closed && pipe_->to_modem.empty();
    return received;
  }

  std::optional<std::size_t> send(std::string_view bytes) override {
    // Nothing returned means the line is gone, while a count of 0 means that the peer's window is
    // full and a later send may succeed.
    if (pipe_->peer_closed || pipe_->broken) {
      return std::nullopt;
    }
    // Compared before subtracting because the sizes are unsigned and the window can be set below
    // what already waits. With a window of 10 and 8 bytes waiting, a send of 5 hands over 2.
    const std::size_t room =
        pipe_->peer_window > pipe_->to_peer.size() ? pipe_->peer_window - pipe_->to_peer.size() : 0;
    const std::size_t count = std::min(room, bytes.size());
    pipe_->to_peer += bytes.substr(0, count);
    if (count > 0) {
      ++pipe_->sends;
    }
    return count;
  }

 private:
  std::shared_ptr<MemoryPipe> pipe_;
};

class MemoryCall : public OutgoingCall {
 public:
  explicit MemoryCall(std::shared_ptr<PlacedCall> placed) : placed_(std::move(placed)) {}
  MemoryCall(const MemoryCall&) = delete;
  MemoryCall& operator=(const MemoryCall&) = delete;
  ~MemoryCall() override {
    // A call dropped before its connection was taken counts as abandoned, also when it had failed.
    if (!taken_) {
      placed_->abandoned = true;
    }
  }

  CallProgress poll() override {
    // known has to be tested as well, because an unknown host leaves answer at its default,
    // answers.
    if (!placed_->known || placed_->answer == HostAnswer::refuses) {
      return CallProgress::failed;
    }
    return placed_->answer == HostAnswer::answers ? CallProgress::connected : CallProgress::pending;
  }
  std::unique_ptr<ModemConnection> take_connection() override {
    // The connection is handed out once; a second one on the same pipe would mark it closed when
    // either was destroyed.
    if (taken_ || poll() != CallProgress::connected) {
      return nullptr;
    }
    taken_ = true;
    return std::make_unique<MemoryConnection>(pipe_);
  }
  // Tells only the two failures apart, so it means something only after poll() has returned
  // failed.
  CallFailure failure() const override {
    return placed_->known ? CallFailure::refused : CallFailure::no_such_host;
  }

  void set_pipe(std::shared_ptr<MemoryPipe> pipe) { pipe_ = std::move(pipe); }

 private:
  std::shared_ptr<PlacedCall> placed_;
  std::shared_ptr<MemoryPipe> pipe_;
  bool taken_ = false;
};

struct ListenerState {
  std::deque<std::shared_ptr<MemoryPipe>> waiting;
};
using ListenerMap = std::map<int, std::shared_ptr<ListenerState>>;

}  // namespace

struct MemoryNetwork::World {
  std::map<std::string, HostAnswer> hosts;
  std::vector<std::shared_ptr<PlacedCall>> calls;
  // Shared separately from the World, so that a listener can still take itself off the map after
  // the last network copy is gone.
  std::shared_ptr<ListenerMap> listeners = std::make_shared<ListenerMap>();
  std::set<int> occupied;
  std::vector<std::string> local_addresses;
};

namespace {

class MemoryListener : public ModemListener {
 public:
  MemoryListener(std::shared_ptr<ListenerMap> listeners, int port)
      : listeners_(std::move(listeners)), port_(port), state_(std::make_shared<ListenerState>()) {
    (*listeners_)[port_] = state_;
  }
  MemoryListener(const MemoryListener&) = delete;
  MemoryListener& operator=(const MemoryListener&) = delete;
  ~MemoryListener() override {
    for (const auto& pipe : state_->waiting) {
      pipe->modem_closed = true;  // never accepted: refused
    }
    listeners_->erase(port_);
  }

  std::unique_ptr<ModemConnection> accept() override {
    if (state_->waiting.empty()) {
      return nullptr;
    }
    auto pipe = std::move(state_->waiting.front());
    state_->waiting.pop_front();
    return std::make_unique<MemoryConnection>(std::move(pipe));
  }

 private:
  std::shared_ptr<ListenerMap> listeners_;
  int port_;
  std::shared_ptr<ListenerState> state_;
};

}  // namespace

PortClock ManualClock::port_clock() {
  // Both functions capture this, so the clock must outlive the port that uses them.
  return PortClock{[this] { return now_ms_; }, [this] { now_ms_ += 1; }};
}

std::string MemoryPeer::take_received() {
  std::string received;
  // Emptying the pipe also gives the modem its full send window back.
  received.swap(pipe_->to_peer);
  return received;
}

MemoryNetwork::MemoryNetwork() : world_(std::make_shared<World>()) {}

void MemoryNetwork::set_host(const std::string& host, HostAnswer answer) {
  world_->hosts[host] = answer;
}

const std::vector<std::shared_ptr<PlacedCall>>& MemoryNetwork::calls() const {
  return world_->calls;
}

std::shared_ptr<MemoryPeer> MemoryNetwork::call_in(int port) {
  const auto listener = world_->listeners->find(port);
  if (listener == world_->listeners->end()) {
    return nullptr;
  }
  auto pipe = std::make_shared<MemoryPipe>();
  listener->second->waiting.push_back(pipe);
  // The caller can send before the modem accepts; the bytes wait in the pipe.
  return std::make_shared<MemoryPeer>(std::move(pipe));
}

bool MemoryNetwork::listening_on(int port) const {
  return world_->listeners->count(port) > 0;
}

void MemoryNetwork::occupy(int port) {
  world_->occupied.insert(port);
}

void MemoryNetwork::set_local_addresses(std::vector<std::string> addresses) {
  world_->local_addresses = std::move(addresses);
}

std::vector<std::string> MemoryNetwork::local_addresses() {
  return world_->local_addresses;
}

std::unique_ptr<OutgoingCall> MemoryNetwork::call(const std::string& host, int port) {
  auto placed = std::make_shared<PlacedCall>();
  placed->host = host;
  placed->port = port;
  const auto known = world_->hosts.find(host);
  placed->known = known != world_->hosts.end();
  auto call = std::make_unique<MemoryCall>(placed);
  if (placed->known) {
    // Copied at this moment, so a later set_host changes only calls placed after it.
    placed->answer = known->second;
    if (placed->answer == HostAnswer::answers) {
      auto pipe = std::make_shared<MemoryPipe>();
      placed->peer = std::make_shared<MemoryPeer>(pipe);
      call->set_pipe(std::move(pipe));
    }
  }
  // Failed calls are recorded too, and the record is shared with the MemoryCall, so the test sees
  // abandoned change.
  world_->calls.push_back(std::move(placed));
  return call;
}

ListenResult MemoryNetwork::listen(int port) {
  ListenResult result;
  if (world_->occupied.count(port) > 0 || world_->listeners->count(port) > 0) {
    result.reason = "Address already in use";
    result.failure = ListenFailure::port_taken;
    return result;
  }
  result.listener = std::make_unique<MemoryListener>(world_->listeners, port);
  return result;
}

}  // namespace vesk
