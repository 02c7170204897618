#pragma once
// Makes a pair's two connections in a driver: directly to each other (the floor), through the
// minimal relay (both open with the pair's key), or through the meeting service ("ANSWER",
// its number, "CALL" with it, "JOINED" to both).

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bench/meet_load/call_side.h"
#include "bench/meet_load/driver_orders.h"

namespace vesk::meet_load {

// [0] the answerer's connection, [1] the caller's.
using PairSides = std::array<std::shared_ptr<CallSide>, 2>;
using Joined = std::function<void(const std::string& error, const PairSides& sides)>;
// Where a join is, for the report of one that never ended; null if nobody asks.
using JoinStep = std::shared_ptr<const char*>;

// The digits of "NUMBER n" (any count of them, blanks before or none), if it is that reply.
std::optional<std::string> number_in_reply(const std::string& reply);

class PairJoiner {
 public:
  PairJoiner(boost::asio::io_context& io, Target target, int port);

  // `key` tells the relay which two connections belong together; unique among live pairs.
  void join(std::uint64_t key, const Joined& joined, const JoinStep& step = nullptr);
  // An answerer only, registered and left waiting (sides[1] is empty).
  void register_answerer(const Joined& joined);

 private:
  void join_directly(const Joined& joined);
  void join_through_relay(std::uint64_t key, const Joined& joined);
  void join_through_service(const Joined& joined, const JoinStep& step);
  std::shared_ptr<CallSide> side() const;

  boost::asio::io_context& io_;
  Target target_;
  boost::asio::ip::tcp::endpoint endpoint_;
  // The direct floor's pairs connect to the driver itself.
  std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
};

}  // namespace vesk::meet_load
