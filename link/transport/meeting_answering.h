#pragma once
// The built-in modem waiting for a call at a meeting service instead of on a port: it registers
// for a number, keeps the number in its status while it waits, and hands the caller over once
// the service joined one (after that it registers no more). A registration the service ends
// while it waits (the service restarted, or ended a long wait) is renewed at once; while the
// service cannot be reached it tries again every 10 s, and the status says so. Handed the
// time, like the modem.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/transport/meeting_client.h"

namespace vesk {

// How long a registration may take to get its number.
inline constexpr double kMeetingReplyMs = 10'000;
// How often it tries again while the service cannot be reached; and the least time between
// the starts of two registrations, so that a service that keeps ending them is not flooded.
inline constexpr double kMeetingRetryMs = 10'000;

class MeetingAnswering {
 public:
  using Report = std::function<void(const std::string&)>;
  // Whether the registration that `start` began got its number.
  enum class Outcome { pending, registered, failed };

  MeetingAnswering(MeetingClient& client, Report report);

  // Registers afresh; `outcome` says when it is known whether a number came. A failure ends
  // the answering (the status says why).
  void start(double now_ms);
  // Registers again after a registration that a call, a dial or a caller who gave up used;
  // its failures are tried again every 10 s.
  void renew(double now_ms);
  // Lets go of the registration and its number.
  void stop();

  // Registered, registering, or waiting to try again.
  bool active() const { return state_ != State::idle; }
  // Registered, with a number, waiting for a caller.
  bool waiting() const { return state_ == State::waiting; }
  Outcome outcome() const { return outcome_; }
  // Follows the registration; the caller once the service joined one, handed over once.
  std::unique_ptr<ModemConnection> service(double now_ms);

  // For the window's title: the number, the registration under way, why there is none.
  const std::string& status() const { return status_; }
  // True, once, after the status changed.
  bool take_status_change();

 private:
  enum class State { idle, registering, waiting, waiting_to_retry };

  void begin(double now_ms);
  std::unique_ptr<ModemConnection> follow(double now_ms);
  void registered(const std::string& number);
  void attempt_failed(CallFailure failure, const std::string& reason, double now_ms);
  void lost(const std::string& reason, double now_ms);
  std::string registering_words() const;
  void set_status(std::string status);

  MeetingClient& client_;
  Report report_;
  State state_ = State::idle;
  Outcome outcome_ = Outcome::pending;
  std::unique_ptr<MeetingRegistration> registration_;
  std::uint64_t registrations_begun_ = 0;
  double attempt_started_ms_ = 0;
  double retry_at_ms_ = 0;
  std::string number_;
  // The service could not be reached at the last try: said once, until a number comes.
  bool unreachable_reported_ = false;
  std::string status_;
  bool status_changed_ = false;
};

}  // namespace vesk
