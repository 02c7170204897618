#pragma once
// A driver's share of the waiting answerers: each registers and then waits, saying nothing,
// until the coordinator has read the service's memory and says "end".

#include <boost/asio/io_context.hpp>
#include <memory>
#include <vector>

#include "bench/meet_load/driver_orders.h"
#include "bench/meet_load/driver_work.h"
#include "bench/meet_load/pair_joining.h"

namespace vesk::meet_load {

class IdleAnswerers final : public DriverWork {
 public:
  IdleAnswerers(boost::asio::io_context& io, const DriverOrders& orders, DriverReport& report,
                DriverSignals signals);
  void start() override;
  void end() override;

 private:
  void register_next();

  DriverOrders orders_;
  DriverReport& report_;
  DriverSignals signals_;
  PairJoiner joiner_;
  int started_ = 0;
  int answered_ = 0;
  std::vector<std::shared_ptr<CallSide>> waiting_;
};

}  // namespace vesk::meet_load
