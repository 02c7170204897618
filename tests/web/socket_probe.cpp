// A page of its own for the browser tests: the page's WebSocket network, driven call by call
// from the test's JavaScript (Module._probe_...), so that its messages can be checked against
// a real meeting service without a modem in between. Bytes travel through one buffer in the
// module's memory (probe_buffer).

#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "web/origin_socket.h"
#include "web/websocket_network.h"

namespace {

std::array<char, 65536> buffer{};
vesk::WebSocketNetwork network(vesk::open_origin_socket);
std::unique_ptr<vesk::OutgoingCall> call;
std::unique_ptr<vesk::ModemConnection> connection;
bool ended = false;

}  // namespace

extern "C" {

char* probe_buffer() {
  return buffer.data();
}
int probe_buffer_size() {
  return static_cast<int>(buffer.size());
}

// Starts a call to the page's own service (or, with `elsewhere`, to another address), letting
// go of any earlier one.
void probe_call(int elsewhere) {
  connection.reset();
  ended = false;
  const vesk::DialAddress& service = vesk::kPageServiceAddress;
  call = network.call(elsewhere != 0 ? "127.0.0.1" : service.host, service.port);
}

// 0 while the call is being placed, 1 once it has connected, 2 when it failed.
int probe_poll() {
  if (connection) {
    return 1;
  }
  if (!call) {
    return 2;
  }
  switch (call->poll()) {
    case vesk::CallProgress::pending:
      return 0;
    case vesk::CallProgress::connected:
      connection = call->take_connection();
      call.reset();
      return 1;
    case vesk::CallProgress::failed:
      break;
  }
  call.reset();
  return 2;
}

// Sends the buffer's first `size` bytes: how many the connection took, -1 once it is broken.
int probe_send(int size) {
  if (!connection) {
    return -1;
  }
  const auto taken =
      connection->send(std::string_view(buffer.data(), static_cast<std::size_t>(size)));
  return taken ? static_cast<int>(*taken) : -1;
}

// Up to `limit` bytes that have arrived, into the buffer: their count.
int probe_receive(int limit) {
  if (!connection) {
    return 0;
  }
  const vesk::Received received = connection->receive(static_cast<std::size_t>(limit));
  std::memcpy(buffer.data(), received.bytes.data(), received.bytes.size());
  ended = ended || received.ended;
  return static_cast<int>(received.bytes.size());
}

// Whether a receive found the connection ended.
int probe_ended() {
  return ended ? 1 : 0;
}

// Hangs up.
void probe_hang_up() {
  connection.reset();
  call.reset();
}
}
