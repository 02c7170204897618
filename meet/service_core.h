#pragma once
// What every connection of the service shares: the options, the log, the number book, the
// counts behind the limits, and the list of everything open, so that stopping can close it.
// Only the service's one thread touches it.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "meet/event_log.h"
#include "meet/number_book.h"
#include "meet/number_scan_guard.h"
#include "meet/service_options.h"
#include "meet/static_files.h"

namespace vesk::meet {

class Meeting;

// Something open that stopping the service must close at once.
class Closable {
 public:
  virtual ~Closable() = default;
  virtual void close_now() = 0;
};

// The words of a refusal, as the protocol names them.
namespace refusal {
inline constexpr const char* kBadRequest = "bad-request";
inline constexpr const char* kTooLong = "too-long";
inline constexpr const char* kTimeout = "timeout";
inline constexpr const char* kUnknownNumber = "unknown-number";
inline constexpr const char* kBusy = "busy";
inline constexpr const char* kScanning = "scanning";
inline constexpr const char* kFull = "full";
inline constexpr const char* kAddressFull = "address-full";
inline constexpr const char* kWaitingFull = "waiting-full";
inline constexpr const char* kWaitOver = "wait-over";
}  // namespace refusal

struct ServiceCore {
  ServiceCore(boost::asio::io_context& io_context, ServiceOptions service_options,
              EventLog event_log)
      : io(io_context),
        options(std::move(service_options)),
        log(std::move(event_log)),
        scan_guard(options.limits.scan) {}

  std::int64_t now_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started)
        .count();
  }
  bool trusted_proxy(const boost::asio::ip::address& address) const;

  // Keeps `open` to be closed when the service stops; the id lets it leave the list.
  std::uint64_t track(const std::shared_ptr<Closable>& open);
  void untrack(std::uint64_t id);
  std::uint64_t next_id() { return ++last_id; }

  boost::asio::io_context& io;
  ServiceOptions options;
  EventLog log;
  std::vector<boost::asio::ip::address> proxies;
  std::optional<StaticFiles> web;
  NumberBook numbers;
  NumberScanGuard scan_guard;
  // Registered answerers by their id, as the number book names them.
  std::unordered_map<std::uint64_t, Meeting*> answerers;
  int waiting = 0;
  int connections = 0;
  std::unordered_map<std::string, int> connections_per_address;
  // Refused connections still saying why, beyond the counts above.
  int refusing_at_the_door = 0;
  bool stopping = false;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::uint64_t last_id = 0;
  std::unordered_map<std::uint64_t, std::weak_ptr<Closable>> open;
};

// One admitted connection's place in the counts, given back when it is destroyed.
class Admission {
 public:
  enum class Kind { kCounted, kAtTheDoor };

  // `address_key` empty: not yet counted per address (a connection from a trusted proxy).
  Admission(std::shared_ptr<ServiceCore> core, Kind kind, std::string address_key);
  Admission(const Admission&) = delete;
  Admission& operator=(const Admission&) = delete;
  ~Admission();

  // Counts the connection under another address from now on; false, and nothing changed,
  // when that address has all the connections it may have.
  bool count_under(const std::string& address_key);
  const std::string& address_key() const { return address_key_; }

 private:
  std::shared_ptr<ServiceCore> core_;
  Kind kind_;
  std::string address_key_;
};

}  // namespace vesk::meet
