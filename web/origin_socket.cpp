#include "web/origin_socket.h"

#include <string>

extern "C" {
// The JavaScript side (web/origin_socket_library.js); every call returns at once.
// A new socket's number (1 or more), or 0 when none can be opened.
int vesk_socket_open();
// The kind of the oldest event (0 opened, 1 text, 2 binary, 3 closed) and the size of its
// bytes; -1 when none waits.
int vesk_socket_peek(int socket, int* size);
// Copies the oldest event's bytes to `bytes` (room for the size `vesk_socket_peek` gave) and
// lets it go.
void vesk_socket_take(int socket, char* bytes);
// Sends one binary message; 0 when the socket is not open.
int vesk_socket_send(int socket, const char* bytes, int size);
double vesk_socket_buffered(int socket);
// Closes the socket (if it is still open) and forgets it.
void vesk_socket_close(int socket);
}

namespace vesk {
namespace {

class OriginSocket : public BrowserSocket {
 public:
  explicit OriginSocket(int number) : number_(number) {}
  OriginSocket(const OriginSocket&) = delete;
  OriginSocket& operator=(const OriginSocket&) = delete;
  ~OriginSocket() override { vesk_socket_close(number_); }

  std::optional<SocketEvent> next_event() override {
    int size = 0;
    const int kind = vesk_socket_peek(number_, &size);
    if (kind < 0) {
      return std::nullopt;
    }
    SocketEvent event;
    event.kind = static_cast<SocketEventKind>(kind);
    event.bytes.resize(static_cast<std::size_t>(size));
    vesk_socket_take(number_, event.bytes.data());
    return event;
  }

  bool send_binary(std::string_view bytes) override {
    return vesk_socket_send(number_, bytes.data(), static_cast<int>(bytes.size())) != 0;
  }

  std::size_t buffered_bytes() const override {
    return static_cast<std::size_t>(vesk_socket_buffered(number_));
  }

 private:
  int number_;
};

static_assert(static_cast<int>(SocketEventKind::opened) == 0 &&
              static_cast<int>(SocketEventKind::text) == 1 &&
              static_cast<int>(SocketEventKind::binary) == 2 &&
              static_cast<int>(SocketEventKind::closed) == 3);

}  // namespace

std::unique_ptr<BrowserSocket> open_origin_socket() {
  const int number = vesk_socket_open();
  if (number <= 0) {
    return nullptr;
  }
  return std::make_unique<OriginSocket>(number);
}

}  // namespace vesk
