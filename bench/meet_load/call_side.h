#pragma once
// One end of a pair in a driver process, on the driver's event loop: a connection that
// carries the meeting service's requests and replies (LF-ended lines over TCP, text messages
// over WebSocket) and then the call's bytes. Writes go out one at a time, in order; reading
// goes on until the connection ends or is closed.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace vesk::meet_load {

class CallSide : public std::enable_shared_from_this<CallSide> {
 public:
  // An empty error is success.
  using Done = std::function<void(const std::string& error)>;
  using Reply = std::function<void(const std::string& error, const std::string& line)>;
  using Received =
      std::function<void(const std::string& error, const char* bytes, std::size_t count)>;

  static std::shared_ptr<CallSide> over_tcp(boost::asio::io_context& io);
  static std::shared_ptr<CallSide> over_websocket(boost::asio::io_context& io);
  // A TCP connection already made (the direct floor's).
  static std::shared_ptr<CallSide> adopt(boost::asio::ip::tcp::socket socket);

  virtual ~CallSide() = default;

  // Connects from one of many loopback addresses in turn (each has its own ports, so that
  // tens of thousands of connections a second never run out), and over WebSocket upgrades.
  virtual void open(const boost::asio::ip::tcp::endpoint& target, Done done) = 0;
  // A request to the service, and the one reply line (without its line end) that follows.
  virtual void request(const std::string& words, Reply reply) = 0;
  virtual void read_reply(Reply reply) = 0;
  // The call's bytes.
  virtual void send(std::string bytes, Done done) = 0;
  // `received` is called for every chunk, and once with an error at the end.
  virtual void receive(Received received) = 0;
  virtual void close() = 0;
};

}  // namespace vesk::meet_load
