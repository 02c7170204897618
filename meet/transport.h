#pragma once
// One client's way of carrying bytes: plain TCP, or WebSocket messages. The meeting above it
// reads and writes through it alike; at most one receive and one send are under way at once.
// Closing gracefully lets a send under way finish, tells the client, and reads (and drops)
// what the client still sends for a short while, so that it reads a refusal rather than a
// reset.

#include <boost/system/error_code.hpp>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "meet/service_core.h"

namespace vesk::meet {

class Transport : public Closable {
 public:
  // The bytes stay valid until the next receive.
  using ReceiveHandler = std::function<void(const boost::system::error_code&, std::string_view)>;
  using SendHandler = std::function<void(const boost::system::error_code&)>;

  // The next bytes from the client, at most `largest` of them over TCP (a WebSocket message is
  // read whole). Not called back once the transport is closing.
  virtual void receive(std::size_t largest, ReceiveHandler handler) = 0;
  // Bytes of the call; they must stay valid until the handler runs.
  virtual void send(std::string_view bytes, SendHandler handler) = 0;
  // A reply of the service: a line over TCP, a text message over WebSocket.
  virtual void send_line(const std::string& line, SendHandler handler) = 0;
  virtual void close_gracefully() = 0;
  // From now on, what the client sends is the call's bytes (WebSocket: binary messages only).
  virtual void carry_call_bytes() {}
  // "tcp" or "websocket", for the log.
  virtual const char* kind() const = 0;
};

}  // namespace vesk::meet
