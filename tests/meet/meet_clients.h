#pragma once
// For the meeting service's tests over real loopback sockets: the service in-process on its own
// thread and a free port, with its log kept; and blocking clients over TCP and WebSocket whose
// every read gives up after a few seconds, so that a fault fails a test instead of hanging it.

#include <sys/socket.h>
#include <sys/time.h>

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

namespace vesk::meet::testing {

inline constexpr std::chrono::seconds kReadLimit{5};

// The service on a thread of its own, listening on the loopback addresses.
class ServiceUnderTest {
 public:
  explicit ServiceUnderTest(ServiceOptions options = {}) {
    options.port = 0;
    if (options.bind_addresses.empty()) {
      options.bind_addresses = {"127.0.0.1", "::1"};
    }
    service_ = std::make_unique<MeetingService>(io_, options, [this](const std::string& line) {
      const std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back(line);
      changed_.notify_all();
    });
    std::string error;
    started_ = service_->start(error);
    error_ = error;
    if (started_) {
      thread_ = std::thread([this] { io_.run(); });
    }
  }
  ~ServiceUnderTest() { stop(); }

  bool started() const { return started_; }
  const std::string& error() const { return error_; }
  int port() const { return service_->port(); }

  void stop() {
    if (thread_.joinable()) {
      boost::asio::post(io_, [this] { service_->stop(); });
      thread_.join();
    }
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
  boost::asio::io_context io_;
  std::unique_ptr<MeetingService> service_;
  std::thread thread_;
  bool started_ = false;
  std::string error_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::string> log_;
};

inline void limit_reads(boost::asio::ip::tcp::socket& socket, std::chrono::milliseconds limit) {
  timeval time{};
  time.tv_sec = static_cast<time_t>(limit.count() / 1000);
  time.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time);
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time);
}

// The side of a call a program takes: a plain TCP connection carrying lines, then bytes.
class TcpClient {
 public:
  TcpClient(int port, const std::string& host = "127.0.0.1") : socket_(io_) {
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(host),
                                                  static_cast<unsigned short>(port));
    socket_.connect(endpoint);
    limit_reads(socket_, kReadLimit);
  }

  void send(const std::string& bytes) {
    boost::system::error_code error;
    boost::asio::write(socket_, boost::asio::buffer(bytes), error);
  }
  // The next line without its LF; empty if the connection closed or nothing came in time.
  std::string read_line() {
    std::string line;
    for (;;) {
      char byte = 0;
      boost::system::error_code error;
      if (socket_.read_some(boost::asio::buffer(&byte, 1), error) != 1 || error) {
        return line.empty() ? std::string() : line + "<cut>";
      }
      if (byte == '\n') {
        return line;
      }
      line += byte;
    }
  }
  // Exactly `count` bytes, or fewer when the connection closed or they did not come in time.
  std::string read_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    boost::system::error_code error;
    const std::size_t got = boost::asio::read(socket_, boost::asio::buffer(bytes), error);
    bytes.resize(got);
    return bytes;
  }
  // Whether the service closed the connection (an end of stream or a reset) within the limit.
  bool closed_by_service() {
    char byte = 0;
    boost::system::error_code error;
    socket_.read_some(boost::asio::buffer(&byte, 1), error);
    return error == boost::asio::error::eof || error == boost::asio::error::connection_reset;
  }
  void close() {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }
  boost::asio::ip::tcp::socket& socket() { return socket_; }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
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
    stream_.next_layer().connect(endpoint);
    limit_reads(stream_.next_layer(), kReadLimit);
    if (!forwarded_for.empty()) {
      stream_.set_option(boost::beast::websocket::stream_base::decorator(
          [forwarded_for](boost::beast::websocket::request_type& request) {
            request.set("X-Forwarded-For", forwarded_for);
          }));
    }
    stream_.handshake(host, "/", handshake_error_);
  }

  bool handshake_done() const { return !handshake_error_; }
  void send_text(const std::string& text) { write(text, true); }
  void send_binary(const std::string& bytes) { write(bytes, false); }
  // The next message, or nothing when the connection closed or nothing came in time.
  struct Message {
    bool text = false;
    std::string bytes;
  };
  std::optional<Message> read() {
    boost::beast::flat_buffer buffer;
    boost::system::error_code error;
    stream_.read(buffer, error);
    if (error) {
      last_error_ = error;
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
    boost::system::error_code ignored;
    stream_.close(boost::beast::websocket::close_code::normal, ignored);
  }

 private:
  void write(const std::string& bytes, bool text) {
    stream_.text(text);
    boost::system::error_code error;
    stream_.write(boost::asio::buffer(bytes), error);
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
