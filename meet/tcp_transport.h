/*
 * Declares the Transport that moves a client's bytes over a TCP socket, keeping its receive
 * handler, buffer and progress flags as members between one asynchronous step and the next. It
 * derives from enable_shared_from_this, so a shared_ptr must own it before a callback can take a
 * reference to it; create returns such a pointer.
 */
#pragma once
// A client over plain TCP. Waits for readability before it takes a buffer, so that an
// answerer waiting for a call holds none.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "meet/transport.h"

namespace vesk::meet {

class TcpTransport : public Transport, public std::enable_shared_from_this<TcpTransport> {
 public:
  static std::shared_ptr<TcpTransport> create(const std::shared_ptr<ServiceCore>& core,
                                              boost::asio::ip::tcp::socket socket,
                                              std::unique_ptr<Admission> admission);
  TcpTransport(std::shared_ptr<ServiceCore> core, boost::asio::ip::tcp::socket socket,
               std::unique_ptr<Admission> admission);
  ~TcpTransport() override;

  void receive(std::size_t largest, ReceiveHandler handler) override;
  void send(std::string_view bytes, SendHandler handler) override;
  void send_line(const std::string& line, SendHandler handler) override;
  void close_gracefully() override;
  void close_now() override;
  const char* kind() const override { return "tcp"; }

 private:
  void wait_readable();
  void on_readable(const boost::system::error_code& error);
  void shut_down_sending();

  // Declared first, so it is set up before the socket and the timer and let go after them; keep it
  // above them.
  std::shared_ptr<ServiceCore> core_;
  boost::asio::ip::tcp::socket socket_;
  // Owned here, so it lasts no longer than the transport.
  std::unique_ptr<Admission> admission_;
  boost::asio::steady_timer linger_timer_;
  std::uint64_t tracking_id_ = 0;
  std::vector<char> buffer_;
  std::size_t largest_ = 0;
  ReceiveHandler receive_handler_;
  std::string line_;
  bool receiving_ = false;
  bool sending_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace vesk::meet
