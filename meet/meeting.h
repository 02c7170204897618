#pragma once
// One client after its request: an answerer waiting at its number, a caller on its way to
// one, or either side of a call, relaying what its client sends to the other side.

#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "meet/relay_rate.h"
#include "meet/request_line.h"
#include "meet/service_core.h"
#include "meet/transport.h"

namespace vesk::meet {

// Who the client is: its address as the log shows it and as the limits count it.
struct Client {
  std::string shown;
  std::string key;
};

class Meeting : public Closable, public std::enable_shared_from_this<Meeting> {
 public:
  // Carries out `request`; `early` is what the client sent after its request line.
  static void start(const std::shared_ptr<ServiceCore>& core, std::shared_ptr<Transport> transport,
                    const Request& request, std::string early, Client client);
  // Refuses a client with `reason`, in the log and to the client, and closes it.
  static void refuse(ServiceCore& core, Transport& transport, const Client& client,
                     const std::string& reason);

  Meeting(std::shared_ptr<ServiceCore> core, std::shared_ptr<Transport> transport, Client client);
  ~Meeting() override;

  void close_now() override;

 private:
  enum class State { kNew, kWaiting, kCalling, kJoined, kEnded };

  void register_answerer();
  void call(const std::string& number);
  void join(const std::shared_ptr<Meeting>& answerer);
  void on_joined_line_sent();
  void pump();
  void end_call(const char* why, bool at_once);
  void leave_waiting(const char* why, bool at_once);
  void refuse_self(const std::string& reason);
  std::string who() const;

  std::shared_ptr<ServiceCore> core_;
  std::shared_ptr<Transport> transport_;
  Client client_;
  std::uint64_t tracking_id_ = 0;
  std::uint64_t id_ = 0;
  State state_ = State::kNew;
  bool answerer_ = false;
  std::string number_;
  std::shared_ptr<Meeting> peer_;
  // Whether this client has been told JOINED, so that the other side's bytes may follow.
  bool ready_for_bytes_ = false;
  std::string early_;
  std::string_view pending_;
  bool receiving_ = false;
  bool sending_ = false;
  bool pausing_ = false;
  std::uint64_t bytes_relayed_ = 0;
  std::int64_t joined_at_ms_ = 0;
  RelayRate rate_;
  boost::asio::steady_timer timer_;
};

}  // namespace vesk::meet
