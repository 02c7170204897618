#pragma once
// The driver processes of one phase, seen from the coordinating process: each is this very
// program run again with "--driver" and its orders, its standard input and output piped here.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/meet_load/driver_orders.h"

namespace vesk::meet_load {

class DriverFleet {
 public:
  struct Line {
    int driver = 0;
    std::string text;
  };

  // `program` is this program's own file.
  DriverFleet(const std::string& program, const std::vector<DriverOrders>& orders);
  ~DriverFleet();
  DriverFleet(const DriverFleet&) = delete;
  DriverFleet& operator=(const DriverFleet&) = delete;

  int size() const { return static_cast<int>(drivers_.size()); }
  bool started() const { return started_; }
  // The lines the drivers have written within `timeout`; a driver that ended is marked so.
  std::vector<Line> read_lines(std::chrono::milliseconds timeout);
  bool all_ended() const;
  void tell_all(const std::string& line);
  // Waits for every driver to exit; false if any ended other than with status 0.
  bool reap();
  void kill_all();

 private:
  struct Driver {
    pid_t pid = -1;
    int commands = -1;
    int lines = -1;
    std::string unread;
    bool ended = false;
  };
  std::vector<Driver> drivers_;
  bool started_ = true;
};

}  // namespace vesk::meet_load
