#include "bench/meet_load/call_side.h"

#include <netinet/in.h>

#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <deque>
#include <utility>

namespace vesk::meet_load {
namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using asio::ip::tcp;

// A reply longer than this is not one of the service's.
constexpr std::size_t kLongestReply = 128;
constexpr int kSourceAddresses = 250;

std::string said(const boost::system::error_code& error) {
  return error ? error.message() : std::string();
}

// 127.0.0.2 to 127.0.0.251 in turn; the port is chosen at connect, per destination.
boost::system::error_code open_from_loopback(tcp::socket& socket) {
  static int next_source = 0;
  boost::system::error_code error;
  socket.open(tcp::v4(), error);
  if (error) {
    return error;
  }
  const int on = 1;
  ::setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
  const auto source = static_cast<std::uint32_t>(0x7f000002 + next_source);
  next_source = (next_source + 1) % kSourceAddresses;
  socket.bind(tcp::endpoint(asio::ip::address_v4(source), 0), error);
  return error;
}

void no_delay(tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
}

struct Outgoing {
  std::string bytes;
  bool text = false;
  CallSide::Done done;
};

// Writes go out one at a time, in order, since a WebSocket stream allows one in flight.
class QueuedSide : public CallSide {
 protected:
  void queue(Outgoing outgoing) {
    outgoing_.push_back(std::move(outgoing));
    if (outgoing_.size() == 1) {
      write_front(outgoing_.front());
    }
  }

  // The write of the front entry has ended.
  void written(const boost::system::error_code& error) {
    const Done done = std::move(outgoing_.front().done);
    outgoing_.pop_front();
    if (error || closed_) {
      // What waited is never sent: the connection is over.
      outgoing_.clear();
    } else if (!outgoing_.empty()) {
      write_front(outgoing_.front());
    }
    if (!closed_) {
      done(said(error));
    }
  }

  virtual void write_front(const Outgoing& next) = 0;

  bool closed() const { return closed_; }
  void mark_closed() { closed_ = true; }

 private:
  std::deque<Outgoing> outgoing_;
  bool closed_ = false;
};

class TcpSide final : public QueuedSide {
 public:
  explicit TcpSide(tcp::socket socket) : socket_(std::move(socket)) {}

  void open(const tcp::endpoint& target, Done done) override {
    if (const auto error = open_from_loopback(socket_)) {
      return asio::post(socket_.get_executor(), [done, error] { done(said(error)); });
    }
    socket_.async_connect(target, [self = shared(), done](const boost::system::error_code& error) {
      if (!error) {
        no_delay(self->socket_);
      }
      done(said(error));
    });
  }

  void request(const std::string& words, Reply reply) override {
    send(words + "\n", [](const std::string&) {});
    read_reply(std::move(reply));
  }

  void read_reply(Reply reply) override {
    const std::size_t end = unread_.find('\n');
    if (end != std::string::npos) {
      std::string line = unread_.substr(0, end);
      unread_.erase(0, end + 1);
      return asio::post(socket_.get_executor(),
                        [reply, line = std::move(line)] { reply("", line); });
    }
    if (unread_.size() > kLongestReply) {
      return asio::post(socket_.get_executor(), [reply] { reply("a reply too long", ""); });
    }
    socket_.async_read_some(
        asio::buffer(buffer_),
        [self = shared(), reply](const boost::system::error_code& error, std::size_t count) {
          if (error) {
            return reply(error == asio::error::eof ? "closed" : error.message(), "");
          }
          self->unread_.append(self->buffer_.data(), count);
          self->read_reply(reply);
        });
  }

  void send(std::string bytes, Done done) override {
    queue({std::move(bytes), false, std::move(done)});
  }

  void receive(Received received) override {
    // Bytes that came in the same read as the last reply are the call's first.
    if (!unread_.empty()) {
      std::string early;
      early.swap(unread_);
      asio::post(socket_.get_executor(), [self = shared(), received, early] {
        if (!self->closed()) {
          received("", early.data(), early.size());
        }
        self->receive(received);
      });
      return;
    }
    if (closed()) {
      return;
    }
    socket_.async_read_some(
        asio::buffer(buffer_),
        [self = shared(), received](const boost::system::error_code& error, std::size_t count) {
          if (self->closed()) {
            return;
          }
          if (error) {
            return received(error == asio::error::eof ? "closed" : error.message(), nullptr, 0);
          }
          received("", self->buffer_.data(), count);
          self->receive(received);
        });
  }

  void close() override {
    mark_closed();
    boost::system::error_code ignored;
    socket_.close(ignored);
  }

 private:
  std::shared_ptr<TcpSide> shared() {
    return std::static_pointer_cast<TcpSide>(shared_from_this());
  }

  void write_front(const Outgoing& next) override {
    asio::async_write(socket_, asio::buffer(next.bytes),
                      [self = shared()](const boost::system::error_code& error, std::size_t) {
                        self->written(error);
                      });
  }

  tcp::socket socket_;
  std::string unread_;
  std::array<char, 2048> buffer_{};
};

class WebSocketSide final : public QueuedSide {
 public:
  explicit WebSocketSide(asio::io_context& io) : stream_(io) {
    // The masks a client must put on its frames need no strong random numbers here.
    stream_.secure_prng(false);
    stream_.auto_fragment(false);
  }

  void open(const tcp::endpoint& target, Done done) override {
    if (const auto error = open_from_loopback(stream_.next_layer())) {
      return asio::post(stream_.get_executor(), [done, error] { done(said(error)); });
    }
    stream_.next_layer().async_connect(target, [self = shared(), target,
                                                done](const boost::system::error_code& error) {
      if (error) {
        return done(said(error));
      }
      no_delay(self->stream_.next_layer());
      const std::string host = target.address().to_string() + ":" + std::to_string(target.port());
      self->stream_.async_handshake(
          host, "/", [self, done](const boost::system::error_code& handshake_error) {
            done(handshake_error ? "handshake: " + handshake_error.message() : "");
          });
    });
  }

  void request(const std::string& words, Reply reply) override {
    queue({words, true, [](const std::string&) {}});
    read_reply(std::move(reply));
  }

  void read_reply(Reply reply) override {
    stream_.async_read(
        buffer_, [self = shared(), reply](const boost::system::error_code& error, std::size_t) {
          if (error) {
            return reply(error == websocket::error::closed ? "closed" : error.message(), "");
          }
          if (!self->stream_.got_text()) {
            return reply("a binary message for a reply", "");
          }
          std::string line = boost::beast::buffers_to_string(self->buffer_.data());
          self->buffer_.consume(self->buffer_.size());
          reply("", line);
        });
  }

  void send(std::string bytes, Done done) override {
    queue({std::move(bytes), false, std::move(done)});
  }

  void receive(Received received) override {
    if (closed()) {
      return;
    }
    stream_.async_read(buffer_, [self = shared(), received](const boost::system::error_code& error,
                                                            std::size_t) {
      if (self->closed()) {
        return;
      }
      if (error) {
        return received(error == websocket::error::closed ? "closed" : error.message(), nullptr, 0);
      }
      if (self->stream_.got_text()) {
        return received("a text message in the call", nullptr, 0);
      }
      const auto data = self->buffer_.cdata();
      received("", static_cast<const char*>(data.data()), data.size());
      self->buffer_.consume(self->buffer_.size());
      self->receive(received);
    });
  }

  void close() override {
    mark_closed();
    boost::system::error_code ignored;
    stream_.next_layer().close(ignored);
  }

 private:
  std::shared_ptr<WebSocketSide> shared() {
    return std::static_pointer_cast<WebSocketSide>(shared_from_this());
  }

  void write_front(const Outgoing& next) override {
    stream_.text(next.text);
    stream_.async_write(asio::buffer(next.bytes),
                        [self = shared()](const boost::system::error_code& error, std::size_t) {
                          self->written(error);
                        });
  }

  websocket::stream<tcp::socket> stream_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace

std::shared_ptr<CallSide> CallSide::over_tcp(asio::io_context& io) {
  return std::make_shared<TcpSide>(tcp::socket(io));
}

std::shared_ptr<CallSide> CallSide::over_websocket(asio::io_context& io) {
  return std::make_shared<WebSocketSide>(io);
}

std::shared_ptr<CallSide> CallSide::adopt(tcp::socket socket) {
  no_delay(socket);
  return std::make_shared<TcpSide>(std::move(socket));
}

}  // namespace vesk::meet_load
