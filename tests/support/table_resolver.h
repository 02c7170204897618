#pragma once
// A resolver the test controls, for TcpNetwork: the names of its own table are found at the
// numeric addresses it gives them, every other name is unknown, and no name server is asked.
// A test can hold its lookups until it releases them, to abandon a call while one runs.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/transport/tcp_network.h"

namespace vesk::testing {

class TableResolver {
 public:
  // `names`: a host name and the numeric IPv4 or IPv6 address it is found at.
  explicit TableResolver(std::map<std::string, std::string> names = {});
  // Releases what it holds: a lookup never waits for a test that has ended.
  ~TableResolver();
  TableResolver(const TableResolver&) = delete;
  TableResolver& operator=(const TableResolver&) = delete;

  // Lookups from now on wait until `release`.
  void hold();
  void release();
  // Whether `count` lookups have returned to their calls within a few seconds.
  bool wait_until_finished(int count);
  // The names looked up so far, in order.
  std::vector<std::string> asked() const;

  // What TcpNetwork calls; it shares this table and may outlive it.
  NameLookup lookup() const;

 private:
  struct State {
    std::map<std::string, std::string> names;
    mutable std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    int finished = 0;
    std::vector<std::string> asked;
  };
  std::shared_ptr<State> state_;
};

}  // namespace vesk::testing
