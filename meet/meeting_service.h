#pragma once
// The meeting service: listens on one port, takes meeting requests over TCP and WebSocket,
// joins callers to answerers by number and relays their bytes, serves the web folder, and
// keeps every limit. Runs on the one thread that runs its io_context; nothing in it blocks.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>
#include <vector>

#include "meet/event_log.h"
#include "meet/service_options.h"

namespace vesk::meet {

struct ServiceCore;

class MeetingService {
 public:
  MeetingService(boost::asio::io_context& io_context, ServiceOptions options, EventLog log);
  ~MeetingService();
  MeetingService(const MeetingService&) = delete;
  MeetingService& operator=(const MeetingService&) = delete;

  // Opens the web folder and the listeners; false with the reason in `error`.
  bool start(std::string& error);
  // The port listened on, also when any free port was asked for.
  int port() const { return port_; }
  // Closes the listeners and every connection, ending every call; the io_context's run()
  // returns once they are gone.
  void stop();

 private:
  struct Listener {
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer retry;
  };

  bool listen_on(const boost::asio::ip::address& address, bool dual_stack, std::string& error);
  void accept(Listener& listener);
  void admit(boost::asio::ip::tcp::socket socket);

  std::shared_ptr<ServiceCore> core_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  int port_ = 0;
};

}  // namespace vesk::meet
