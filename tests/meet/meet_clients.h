#pragma once
// For the meeting service's tests over real loopback sockets: the service in-process on its own
// thread and a port held for it, with its log kept; and clients over TCP and WebSocket that
// block the test as it speaks to the service, each wait with a deadline (deadline.h).

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "meet/meeting_service.h"
#include "meet/service_options.h"
#include "tests/meet/deadline.h"
#include "tests/support/port_reservation.h"

namespace vesk::meet::testing {

// The service on a thread of its own, listening on the loopback addresses, on a port held for
// the test: the service binds two addresses on one port, and a port the kernel chose for the
// first might be another socket's on the second.
class ServiceUnderTest {
 public:
  explicit ServiceUnderTest(ServiceOptions options = {}) {
    options.port = reserved_.port();
    if (options.bind_addresses.empty()) {
      options.bind_addresses = {"127.0.0.1", "::1"};
    }
    service_ = std::make_unique<MeetingService>(io_, options, [this](const std::string& line) {
      const std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back(line);
      changed_.notify_all();
    });
    std::string error;
    started_ = reserved_.port() != 0 && service_->start(error);
    error_ = reserved_.port() == 0 ? std::string("no port: ") + reserved_.error() : error;
    if (started_) {
      thread_ = std::thread([this] {
        io_.run();
        const std::lock_guard<std::mutex> lock(mutex_);
        ran_dry_ = true;
        changed_.notify_all();
      });
    }
  }
  ~ServiceUnderTest() { stop(); }

  bool started() const { return started_; }
  const std::string& error() const { return error_; }
  int port() const { return service_->port(); }

  // Stops the service, which closes everything it has open, so that its io_context runs dry.
  void stop() {
    if (!thread_.joinable()) {
      return;
    }
    boost::asio::post(io_, [this] { service_->stop(); });
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, kReadLimit, [this] { return ran_dry_; })) {
      ADD_FAILURE() << "the service still had work " << kReadLimit.count()
                    << " s after it was stopped";
      io_.stop();
    }
    lock.unlock();
    thread_.join();
  }

  std::vector<std::string> log() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  // Waits until a log line contains `text`; that line, or nothing after the read limit.
  std::optional<std::string> wait_for_log(const std::string& text) const {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<std::string> found;
    changed_.wait_for(lock, kReadLimit, [&] {
      for (const std::string& line : log_) {
        if (line.find(text) != std::string::npos) {
          found = line;
          return true;
        }
      }
      return false;
    });
    return found;
  }

 private:
  vesk::testing::PortReservation reserved_;
  boost::asio::io_context io_;
  std::unique_ptr<MeetingService> service_;
  std::thread thread_;
  bool ran_dry_ = false;
  bool started_ = false;
  std::string error_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> log_;
};

// The side of a call a program takes: a plain TCP connection carrying lines, then bytes. Its
// own io_context, unless it is given one to share (an io_context holds descriptors of its own,
// too many for a test with hundreds of clients; clients that share one are used from one
// thread).
class TcpClient {
 public:
  TcpClient(int port, const std::string& host = "127.0.0.1")
      : TcpClient(std::make_shared<boost::asio::io_context>(), port, host) {}
  TcpClient(std::shared_ptr<boost::asio::io_context> io, int port,
            const std::string& host = "127.0.0.1")
      : io_(std::move(io)), socket_(*io_) {
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(host),
                                                  static_cast<unsigned short>(port));
    connected_ =
        !wait("a connection to " + host + " port " + std::to_string(port), [&](auto handler) {
           socket_.async_connect(endpoint, handler);
         }).error;
  }

  bool connected() const { return connected_; }
  void send(const std::string& bytes) {
    wait("the service to take " + std::to_string(bytes.size()) + " bytes", [&](auto handler) {
      boost::asio::async_write(socket_, boost::asio::buffer(bytes), handler);
    });
  }
  // The next line without its LF; empty if the connection closed before one came.
  std::string read_line() {
    std::string line;
    for (;;) {
      char byte = 0;
      const Completion read = wait(
          "a line from the service (so far '" + line + "')",
          [&](auto handler) { socket_.async_read_some(boost::asio::buffer(&byte, 1), handler); });
      if (read.error || read.transferred != 1) {
        return line.empty() ? std::string() : line + "<cut>";
      }
      if (byte == '\n') {
        return line;
      }
      line += byte;
    }
  }
  // Exactly `count` bytes, or fewer when the connection closed first. The deadline is for each
  // piece, so that a transfer the service paces may take longer in all.
  std::string read_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
      const Completion read = wait(
          std::to_string(count - got) + " more of " + std::to_string(count) +
              " bytes from the service",
          [&](auto handler) {
            socket_.async_read_some(boost::asio::buffer(bytes.data() + got, count - got), handler);
          });
      got += read.transferred;
      if (read.error) {
        break;
      }
    }
    bytes.resize(got);
    return bytes;
  }
  // Whether the service closed the connection (an end of stream or a reset).
  bool closed_by_service() {
    char byte = 0;
    const Completion read = wait("the service to close the connection", [&](auto handler) {
      socket_.async_read_some(boost::asio::buffer(&byte, 1), handler);
    });
    return read.error == boost::asio::error::eof ||
           read.error == boost::asio::error::connection_reset;
  }
  void close() {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }
  boost::asio::ip::tcp::socket& socket() { return socket_; }
  // Runs an operation of the test's own on this client's socket, with the deadline.
  template <typename Start>
  Completion wait(const std::string& what, Start start) {
    return complete_in_time(*io_, socket_, what, start);
  }

 private:
  std::shared_ptr<boost::asio::io_context> io_;
  boost::asio::ip::tcp::socket socket_;
  bool connected_ = false;
};

// The side of a call a browser takes: WebSocket, text messages for the request and replies,
// binary messages for the bytes.
class WebSocketClient {
 public:
  explicit WebSocketClient(int port, const std::string& host = "127.0.0.1",
                           const std::string& forwarded_for = "")
      : stream_(io_) {
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(host),
                                                  static_cast<unsigned short>(port));
    handshake_error_ =
        wait("a connection to " + host + " port " + std::to_string(port), [&](auto handler) {
          stream_.next_layer().async_connect(endpoint, handler);
        }).error;
    if (handshake_error_) {
      return;
    }
    if (!forwarded_for.empty()) {
      stream_.set_option(boost::beast::websocket::stream_base::decorator(
          [forwarded_for](boost::beast::websocket::request_type& request) {
            request.set("X-Forwarded-For", forwarded_for);
          }));
    }
    handshake_error_ = wait("the WebSocket handshake", [&](auto handler) {
                         stream_.async_handshake(host, "/", handler);
                       }).error;
  }

  bool handshake_done() const { return !handshake_error_; }
  void send_text(const std::string& text) { write(text, true); }
  void send_binary(const std::string& bytes) { write(bytes, false); }
  // The next message, or nothing when the connection closed.
  struct Message {
    bool text = false;
    std::string bytes;
  };
  std::optional<Message> read() {
    boost::beast::flat_buffer buffer;
    const Completion read = wait("a message from the service",
                                 [&](auto handler) { stream_.async_read(buffer, handler); });
    if (read.error) {
      last_error_ = read.error;
      return std::nullopt;
    }
    return Message{stream_.got_text(), boost::beast::buffers_to_string(buffer.data())};
  }
  // The next text message, or "" when the next message is none or binary.
  std::string read_text() {
    const std::optional<Message> message = read();
    return message && message->text ? message->bytes : std::string();
  }
  // Binary messages until `count` bytes came; fewer when something else came first.
  std::string read_bytes(std::size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
      const std::optional<Message> message = read();
      if (!message || message->text) {
        break;
      }
      bytes += message->bytes;
    }
    return bytes;
  }
  boost::system::error_code last_error() const { return last_error_; }
  // The close status the service sent, once a read failed because it closed.
  boost::beast::websocket::close_reason close_reason() const { return stream_.reason(); }
  void close() {
    wait("the WebSocket closing handshake", [&](auto handler) {
      stream_.async_close(boost::beast::websocket::close_code::normal, handler);
    });
  }

 private:
  void write(const std::string& bytes, bool text) {
    stream_.text(text);
    wait("the service to take a message of " + std::to_string(bytes.size()) + " bytes",
         [&](auto handler) { stream_.async_write(boost::asio::buffer(bytes), handler); });
  }
  template <typename Start>
  Completion wait(const std::string& what, Start start) {
    return complete_in_time(io_, stream_.next_layer(), what, start);
  }

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> stream_;
  boost::system::error_code handshake_error_;
  boost::system::error_code last_error_;
};

// Either way in, alike for the tests that join the two.
class Side {
 public:
  virtual ~Side() = default;
  // Sends the request line and returns the service's reply.
  virtual std::string ask(const std::string& request) = 0;
  virtual std::string next_reply() = 0;
  virtual void send(const std::string& bytes) = 0;
  virtual std::string receive(std::size_t count) = 0;
  // Whether the service ended the connection.
  virtual bool ended() = 0;
  virtual void hang_up() = 0;
};

class TcpSide : public Side {
 public:
  explicit TcpSide(int port, const std::string& host = "127.0.0.1") : client_(port, host) {}
  TcpSide(std::shared_ptr<boost::asio::io_context> io, int port) : client_(std::move(io), port) {}
  std::string ask(const std::string& request) override {
    client_.send(request + "\n");
    return client_.read_line();
  }
  std::string next_reply() override { return client_.read_line(); }
  void send(const std::string& bytes) override { client_.send(bytes); }
  std::string receive(std::size_t count) override { return client_.read_bytes(count); }
  bool ended() override { return client_.closed_by_service(); }
  void hang_up() override { client_.close(); }

 private:
  TcpClient client_;
};

class WebSocketSide : public Side {
 public:
  explicit WebSocketSide(int port, const std::string& host = "127.0.0.1") : client_(port, host) {}
  std::string ask(const std::string& request) override {
    client_.send_text(request);
    return client_.read_text();
  }
  std::string next_reply() override { return client_.read_text(); }
  void send(const std::string& bytes) override { client_.send_binary(bytes); }
  std::string receive(std::size_t count) override { return client_.read_bytes(count); }
  bool ended() override { return !client_.read().has_value(); }
  void hang_up() override { client_.close(); }

 private:
  WebSocketClient client_;
};

enum class Way { kTcp, kWebSocket };

inline std::unique_ptr<Side> side(Way way, int port, const std::string& host = "127.0.0.1") {
  if (way == Way::kTcp) {
    return std::make_unique<TcpSide>(port, host);
  }
  return std::make_unique<WebSocketSide>(port, host);
}

// The number in a reply "NUMBER 123456", or "" when the reply is another.
inline std::string number_in(const std::string& reply) {
  return reply.rfind("NUMBER ", 0) == 0 ? reply.substr(7) : std::string();
}

}  // namespace vesk::meet::testing
