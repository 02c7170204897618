#include "web/websocket_network.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace vesk {
namespace {

constexpr const char* kCannotListen = "a web page cannot take calls";

class WebSocketConnection : public ModemConnection {
 public:
  explicit WebSocketConnection(std::unique_ptr<BrowserSocket> socket)
      : socket_(std::move(socket)) {}

  Received receive(std::size_t limit) override {
    Received received;
    while (received.bytes.size() < limit && !closed_) {
      if (taken_ == message_.size() && !take_message()) {
        break;
      }
      const std::size_t count = std::min(limit - received.bytes.size(), message_.size() - taken_);
      received.bytes.append(message_, taken_, count);
      taken_ += count;
    }
    // The close is taken only once every byte before it has been handed on.
    received.ended = closed_;
    return received;
  }

  std::optional<std::size_t> send(std::string_view bytes) override {
    if (closed_) {
      return std::nullopt;
    }
    if (bytes.empty() || socket_->buffered_bytes() >= kWebSocketBacklogLimit) {
      return 0;
    }
    const std::string_view message = bytes.substr(0, kWebSocketMessageLimit);
    if (!socket_->send_binary(message)) {
      return std::nullopt;
    }
    return message.size();
  }

 private:
  // Takes the next message into `message_`; false when none has come (or the socket closed).
  bool take_message() {
    for (;;) {
      std::optional<SocketEvent> event = socket_->next_event();
      if (!event) {
        return false;
      }
      switch (event->kind) {
        case SocketEventKind::opened:
          continue;
        case SocketEventKind::closed:
          closed_ = true;
          return false;
        case SocketEventKind::text:
          // The service's replies are lines without their end; the reader wants them ended.
          message_ = std::move(event->bytes);
          message_ += '\n';
          break;
        case SocketEventKind::binary:
          message_ = std::move(event->bytes);
          break;
      }
      taken_ = 0;
      if (!message_.empty()) {
        return true;
      }
    }
  }

  std::unique_ptr<BrowserSocket> socket_;
  // The message being handed on, and how much of it has been.
  std::string message_;
  std::size_t taken_ = 0;
  bool closed_ = false;
};

class WebSocketCall : public OutgoingCall {
 public:
  explicit WebSocketCall(std::unique_ptr<BrowserSocket> socket) : socket_(std::move(socket)) {
    if (!socket_) {
      progress_ = CallProgress::failed;
    }
  }

  CallProgress poll() override {
    while (progress_ == CallProgress::pending) {
      const std::optional<SocketEvent> event = socket_->next_event();
      if (!event) {
        break;
      }
      if (event->kind == SocketEventKind::opened) {
        progress_ = CallProgress::connected;
      } else if (event->kind == SocketEventKind::closed) {
        progress_ = CallProgress::failed;
        socket_.reset();
      }
    }
    return progress_;
  }

  std::unique_ptr<ModemConnection> take_connection() override {
    if (progress_ != CallProgress::connected || !socket_) {
      return nullptr;
    }
    return std::make_unique<WebSocketConnection>(std::move(socket_));
  }

  // The browser does not say why a WebSocket failed (a refusal, a name not found and a
  // failed handshake all look alike to the page): the service could not be reached.
  CallFailure failure() const override { return CallFailure::unreachable; }

 private:
  std::unique_ptr<BrowserSocket> socket_;
  CallProgress progress_ = CallProgress::pending;
};

}  // namespace

WebSocketNetwork::WebSocketNetwork(BrowserSocketOpener open_socket)
    : open_socket_(std::move(open_socket)) {}

std::unique_ptr<OutgoingCall> WebSocketNetwork::call(const std::string& host, int port) {
  const bool to_service = DialAddress{host, port} == kPageServiceAddress;
  return std::make_unique<WebSocketCall>(to_service && open_socket_ ? open_socket_() : nullptr);
}

ListenResult WebSocketNetwork::listen(int /*port*/) {
  return ListenResult{nullptr, kCannotListen, ListenFailure::not_allowed};
}

}  // namespace vesk
