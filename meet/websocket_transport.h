#pragma once
// A browser over WebSocket: the request and the service's replies are text messages, the
// call's bytes binary messages. A text message once the call's bytes flow ends the connection
// (close status 1003), and so does one longer than the message limit (1009).

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "meet/transport.h"

namespace vesk::meet {

class WebSocketTransport : public Transport,
                           public std::enable_shared_from_this<WebSocketTransport> {
 public:
  using Request = boost::beast::http::request<boost::beast::http::empty_body>;
  using AcceptHandler = std::function<void(const boost::system::error_code&)>;

  static std::shared_ptr<WebSocketTransport> create(const std::shared_ptr<ServiceCore>& core,
                                                    boost::asio::ip::tcp::socket socket,
                                                    std::unique_ptr<Admission> admission);
  WebSocketTransport(std::shared_ptr<ServiceCore> core, boost::asio::ip::tcp::socket socket,
                     std::unique_ptr<Admission> admission);
  ~WebSocketTransport() override;

  // Answers the upgrade request that was read already.
  void accept(const Request& request, AcceptHandler handler);

  void receive(std::size_t largest, ReceiveHandler handler) override;
  void send(std::string_view bytes, SendHandler handler) override;
  void send_line(const std::string& line, SendHandler handler) override;
  void close_gracefully() override;
  void close_now() override;
  void carry_call_bytes() override;
  const char* kind() const override { return "websocket"; }
  // Whether the last message received was text.
  bool last_was_text() const { return last_was_text_; }

 private:
  void write(std::string_view bytes, bool text, SendHandler handler);
  void start_closing(boost::beast::websocket::close_code code);

  std::shared_ptr<ServiceCore> core_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> stream_;
  std::unique_ptr<Admission> admission_;
  boost::asio::steady_timer linger_timer_;
  std::uint64_t tracking_id_ = 0;
  boost::beast::flat_buffer buffer_;
  std::string line_;
  bool call_bytes_ = false;
  bool last_was_text_ = false;
  bool sending_ = false;
  bool closing_ = false;
  bool closed_ = false;
  boost::beast::websocket::close_code close_code_ = boost::beast::websocket::close_code::normal;
};

}  // namespace vesk::meet
