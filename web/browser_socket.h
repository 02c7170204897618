#pragma once
// One WebSocket as the page's JavaScript holds it: what the browser reported on it, oldest
// first, and binary messages out. The page's WebSocket network builds on this alone, so that
// its rules can be checked outside a browser.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

enum class SocketEventKind { opened, text, binary, closed };

struct SocketEvent {
  SocketEventKind kind = SocketEventKind::closed;
  // A text message's UTF-8 bytes, or a binary message's bytes.
  std::string bytes;

  bool operator==(const SocketEvent&) const = default;
};

// Destroying it closes the socket.
class BrowserSocket {
 public:
  virtual ~BrowserSocket() = default;
  // The oldest event not taken yet, without waiting. An error is reported as its close, and
  // nothing comes after a close.
  virtual std::optional<SocketEvent> next_event() = 0;
  // Sends `bytes` as one binary message: false when the socket is not open.
  virtual bool send_binary(std::string_view bytes) = 0;
  // Bytes handed to `send_binary` that the browser has not put on the wire yet.
  virtual std::size_t buffered_bytes() const = 0;
};

}  // namespace vesk
