#pragma once
// A connection that began with an HTTP request: files of the web folder (GET and HEAD, one
// request after another while the client keeps the connection), or the WebSocket way in,
// whose first message is the meeting request. From a trusted proxy, the client is the one its
// X-Forwarded-For header names.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "meet/meeting.h"
#include "meet/service_core.h"

namespace vesk::meet {

class WebSocketTransport;

class HttpExchange : public Closable, public std::enable_shared_from_this<HttpExchange> {
 public:
  // `first_bytes` were read already; the request must be complete by `deadline`.
  static void start(const std::shared_ptr<ServiceCore>& core, boost::asio::ip::tcp::socket socket,
                    std::unique_ptr<Admission> admission, Client client,
                    const boost::asio::ip::address& peer_address, const std::string& first_bytes,
                    std::chrono::steady_clock::time_point deadline);
  HttpExchange(std::shared_ptr<ServiceCore> core, boost::asio::ip::tcp::socket socket,
               std::unique_ptr<Admission> admission, Client client,
               const boost::asio::ip::address& peer_address);
  ~HttpExchange() override;

  void close_now() override;

 private:
  using HttpRequest = boost::beast::http::request<boost::beast::http::empty_body>;

  void arm_deadline(std::chrono::steady_clock::time_point deadline);
  void read_request();
  void on_request();
  bool take_forwarded_client(const HttpRequest& request);
  void upgrade(const HttpRequest& request);
  void read_meeting_request(const std::shared_ptr<WebSocketTransport>& transport);
  void serve_file(const HttpRequest& request);
  template <typename Response>
  void respond(std::shared_ptr<Response> response);
  void respond_with_status(unsigned status, const std::string& text);
  void close();

  std::shared_ptr<ServiceCore> core_;
  boost::asio::ip::tcp::socket socket_;
  std::unique_ptr<Admission> admission_;
  Client client_;
  boost::asio::ip::address peer_address_;
  boost::asio::steady_timer deadline_;
  std::uint64_t tracking_id_ = 0;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
  bool forwarded_client_taken_ = false;
  bool done_ = false;
  // Set once a WebSocket carries the meeting request; the deadline then refuses through it.
  std::weak_ptr<WebSocketTransport> websocket_;
};

}  // namespace vesk::meet
