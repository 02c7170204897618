#pragma once
// A driver's share of the joining phase: a number of meetings at once, each as a client pair
// makes it (the answerer registers, the caller calls its number, both read "JOINED"), then one
// byte each way to show the two are joined, and both hang up; again and again until the time
// is up. A meeting's time, from the first connect to the second byte, goes into the round
// trips.

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>

#include "bench/meet_load/driver_orders.h"
#include "bench/meet_load/driver_work.h"
#include "bench/meet_load/pair_joining.h"

namespace vesk::meet_load {

class MeetingLoops final : public DriverWork {
 public:
  MeetingLoops(boost::asio::io_context& io, const DriverOrders& orders, DriverReport& report,
               DriverSignals signals);
  void start() override;

 private:
  void meet();
  void met(const std::string& why, Clock::time_point began);
  void watch();

  DriverOrders orders_;
  DriverReport& report_;
  DriverSignals signals_;
  PairJoiner joiner_;
  Clock::time_point deadline_;
  std::uint64_t next_key_ = 0;
  int running_ = 0;
  boost::asio::steady_timer watchdog_;
  Clock::time_point last_progress_;
};

}  // namespace vesk::meet_load
