#pragma once
// Every wait of the meeting service's test clients has a deadline: one asynchronous operation
// is run on the client's own io_context until it completes or the deadline passes, and then
// cancelled, so that a fault fails the test with what it waited for instead of hanging it.
// (A socket's SO_RCVTIMEO would not do: Asio's blocking reads wait on in poll once it fires.)

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>
#include <string>

namespace vesk::meet::testing {

// How long a client waits for the next thing it expects. Only a fault should reach it: under a
// busy machine's load a reply can take seconds.
inline constexpr std::chrono::seconds kReadLimit{20};

struct Completion {
  boost::system::error_code error;
  std::size_t transferred = 0;
};

// Starts an operation with `start(handler)` and runs `io` until it completes, at most
// `kReadLimit`; then cancels `socket`'s operations and lets the cancelled one end. An
// operation that did not complete in time fails the test, naming `what` was waited for, and
// ends with `timed_out`.
template <typename Socket, typename Start>
Completion complete_in_time(boost::asio::io_context& io, Socket& socket, const std::string& what,
                            Start start) {
  bool done = false;
  Completion completion;
  start([&done, &completion](const boost::system::error_code& error, auto... transferred) {
    completion.error = error;
    ((completion.transferred = static_cast<std::size_t>(transferred)), ...);
    done = true;
  });
  io.restart();
  const auto give_up = std::chrono::steady_clock::now() + kReadLimit;
  while (!done && io.run_one_until(give_up) != 0) {
  }
  if (done) {
    return completion;
  }
  boost::system::error_code ignored;
  socket.cancel(ignored);
  io.restart();
  while (!done && io.run_one() != 0) {
  }
  ADD_FAILURE() << "waited " << kReadLimit.count() << " s in vain for " << what;
  completion.error = boost::asio::error::timed_out;
  return completion;
}

}  // namespace vesk::meet::testing
