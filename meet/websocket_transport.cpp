/*
 * Carries a client's requests, replies and call bytes as WebSocket messages, with each pending
 * operation holding a shared_ptr to the transport so that it outlives the callback. Both kinds of
 * send meet in write, which marks the message as text or binary. An orderly end goes through
 * start_closing, which lets a write finish, sends the close frame and ends in close_now. There is
 * one buffer_, one line_ and one sending_ flag, so callers must keep to one receive and one send
 * at a time.
 */
#include "meet/websocket_transport.h"

#include <algorithm>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <utility>

namespace vesk::meet {
namespace {

namespace websocket = boost::beast::websocket;

// A waiting browser is pinged after half of this without a frame, and closed after all of it.
constexpr std::chrono::seconds kIdleTimeout{60};

}  // namespace

std::shared_ptr<WebSocketTransport> WebSocketTransport::create(
    const std::shared_ptr<ServiceCore>& core, boost::asio::ip::tcp::socket socket,
    std::unique_ptr<Admission> admission) {
  auto transport =
      std::make_shared<WebSocketTransport>(core, std::move(socket), std::move(admission));
  // Tracked here and not in the constructor, where no shared_ptr owns the object yet; the
  // destructor hands the id back.
  transport->tracking_id_ = core->track(transport);
  return transport;
}

// The parameter core is empty once moved, so the timer is built from the member core_, which must
// stay declared before it.
WebSocketTransport::WebSocketTransport(std::shared_ptr<ServiceCore> core,
                                       boost::asio::ip::tcp::socket socket,
                                       std::unique_ptr<Admission> admission)
    : core_(std::move(core)),
      stream_(std::move(socket)),
      admission_(std::move(admission)),
      linger_timer_(core_->io) {
  const Limits& limits = core_->options.limits;
  // With 4096 for requests and 1024 for messages, 4096 holds until carry_call_bytes lowers it to
  // 1024.
  stream_.read_message_max(std::max(limits.max_request_bytes, limits.max_message_bytes));
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = std::chrono::milliseconds(limits.request_timeout_ms);
  timeouts.idle_timeout = kIdleTimeout;
  timeouts.keep_alive_pings = true;
  stream_.set_option(timeouts);
  stream_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
    response.set(boost::beast::http::field::server, "veskaron-meet");
  }));
}

WebSocketTransport::~WebSocketTransport() {
  core_->untrack(tracking_id_);
}

void WebSocketTransport::accept(const Request& request, AcceptHandler handler) {
  stream_.async_accept(request, [self = shared_from_this(), handler = std::move(handler)](
                                    const boost::system::error_code& error) {
    // Checking closed_ is enough: a graceful close before the upgrade is done finds the stream not
    // open and goes straight to close_now.
    if (!self->closed_) {
      handler(error);
    }
  });
}

void WebSocketTransport::carry_call_bytes() {
  call_bytes_ = true;
  stream_.read_message_max(core_->options.limits.max_message_bytes);
}

void WebSocketTransport::receive(std::size_t, ReceiveHandler handler) {
  if (closing_ || closed_) {
    return;
  }
  // async_read appends, so the last message would otherwise stand before the new one. This also
  // ends the life of the view given to the previous handler.
  buffer_.clear();
  stream_.async_read(buffer_, [self = shared_from_this(), handler = std::move(handler)](
                                  const boost::system::error_code& error, std::size_t) {
    if (self->closing_ || self->closed_) {
      return;
    }
    self->last_was_text_ = self->stream_.got_text();
    if (!error && self->call_bytes_ && self->last_was_text_) {
      // Closing comes first, so that a handler answering the error with close_gracefully cannot
      // replace this close code. It is the one case here where the handler still runs after
      // closing has begun.
      self->start_closing(websocket::close_code::unknown_data);
      handler(boost::asio::error::invalid_argument, {});
      return;
    }
    const auto data = self->buffer_.cdata();
    handler(error,
            std::string_view(static_cast<const char*>(data.data()), error ? 0 : data.size()));
  });
}

void WebSocketTransport::send(std::string_view bytes, SendHandler handler) {
  write(bytes, false, std::move(handler));
}

void WebSocketTransport::send_line(const std::string& line, SendHandler handler) {
  // The write outlasts this call, so it needs a copy that the caller cannot destroy meanwhile.
  line_ = line;
  write(line_, true, std::move(handler));
}

void WebSocketTransport::write(std::string_view bytes, bool text, SendHandler handler) {
  if (closing_ || closed_) {
    return;
  }
  sending_ = true;
  stream_.text(text);
  stream_.async_write(boost::asio::buffer(bytes.data(), bytes.size()),
                      [self = shared_from_this(), handler = std::move(handler)](
                          const boost::system::error_code& error, std::size_t) {
                        self->sending_ = false;
                        if (self->closed_) {
                          return;
                        }
                        // A close asked for during the write was put off until now; it goes on
                        // with the code stored then.
                        if (self->closing_) {
                          self->start_closing(self->close_code_);
                          return;
                        }
                        handler(error);
                      });
}

void WebSocketTransport::close_gracefully() {
  start_closing(websocket::close_code::normal);
}

// May be called repeatedly: the first call fixes the code and starts the timer, later ones only
// carry the closing further.
void WebSocketTransport::start_closing(websocket::close_code code) {
  if (closed_) {
    return;
  }
  if (!closing_) {
    closing_ = true;
    close_code_ = code;
    linger_timer_.expires_after(std::chrono::milliseconds(core_->options.limits.linger_ms));
    linger_timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
      if (!error) {
        self->close_now();
      }
    });
  }
  // During a write, its callback comes back here. With no write and no open stream there is nobody
  // to send a close frame to, so the socket is closed at once.
  if (sending_ || !stream_.is_open()) {
    if (!stream_.is_open() && !sending_) {
      close_now();
    }
    return;
  }
  // Counts the close frame as a send, so that another call cannot start a second async_close.
  sending_ = true;
  stream_.async_close(close_code_, [self = shared_from_this()](const boost::system::error_code&) {
    self->sending_ = false;
    self->close_now();
  });
}

void WebSocketTransport::close_now() {
  if (closed_) {
    return;
  }
  // Set before the socket closes, so that the callbacks of operations cut off by it find the flag
  // and stay silent.
  closed_ = true;
  linger_timer_.cancel();
  boost::system::error_code ignored;
  boost::beast::get_lowest_layer(stream_).close(ignored);
}

}  // namespace vesk::meet
