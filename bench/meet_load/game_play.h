#pragma once
// A driver's share of the game phase: its pairs join over the first two seconds, as players
// would rather than in one burst, and each then plays its whole game at the line's pace: a
// message is sent once its bytes would have crossed the line after the one before arrived,
// and every byte is checked on arrival. A shot and its answer make a round trip, timed from
// the shot's send to the answer's last byte, less the answer's wait for its turn.

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <vector>

#include "bench/meet_load/driver_orders.h"
#include "bench/meet_load/driver_work.h"
#include "bench/meet_load/pair_joining.h"

namespace vesk::meet_load {

class GamePair;

class GamePlay final : public DriverWork {
 public:
  GamePlay(boost::asio::io_context& io, const DriverOrders& orders, DriverReport& report,
           DriverSignals signals);
  ~GamePlay() override;
  void start() override;

  // For the pairs.
  void set_up();
  void game_over();
  void count_message(Clock::time_point arrival);
  DriverReport& report() { return report_; }

 private:
  void start_some();
  void watch();

  DriverOrders orders_;
  DriverReport& report_;
  DriverSignals signals_;
  PairJoiner joiner_;
  std::vector<std::shared_ptr<GamePair>> pairs_;
  std::size_t started_ = 0;
  int set_up_ = 0;
  int over_ = 0;
  boost::asio::steady_timer stagger_;
  boost::asio::steady_timer watchdog_;
  Clock::time_point base_;
};

}  // namespace vesk::meet_load
