#pragma once
// A new connection until its first bytes tell what it is: an HTTP request goes on to the
// HTTP exchange (files, or the WebSocket way in), anything else is read as a meeting request
// line. The whole request must come within the request time limit and the request size limit.

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "meet/meeting.h"
#include "meet/service_core.h"

namespace vesk::meet {

class Opening : public Closable, public std::enable_shared_from_this<Opening> {
 public:
  static void start(const std::shared_ptr<ServiceCore>& core, boost::asio::ip::tcp::socket socket,
                    std::unique_ptr<Admission> admission, Client client,
                    const boost::asio::ip::address& peer_address);
  Opening(std::shared_ptr<ServiceCore> core, boost::asio::ip::tcp::socket socket,
          std::unique_ptr<Admission> admission, Client client,
          const boost::asio::ip::address& peer_address);
  ~Opening() override;

  void close_now() override;

 private:
  void read_more();
  void on_bytes();
  void refuse(const std::string& reason);

  std::shared_ptr<ServiceCore> core_;
  boost::asio::ip::tcp::socket socket_;
  std::unique_ptr<Admission> admission_;
  Client client_;
  boost::asio::ip::address peer_address_;
  boost::asio::steady_timer deadline_;
  std::uint64_t tracking_id_ = 0;
  std::string bytes_;
  std::size_t received_ = 0;
  bool done_ = false;
};

}  // namespace vesk::meet
