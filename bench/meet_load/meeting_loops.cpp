#include "bench/meet_load/meeting_loops.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <utility>

namespace vesk::meet_load {

namespace asio = boost::asio;

MeetingLoops::MeetingLoops(asio::io_context& io, const DriverOrders& orders, DriverReport& report,
                           DriverSignals signals)
    : orders_(orders),
      report_(report),
      signals_(std::move(signals)),
      joiner_(io, orders.target, orders.port),
      next_key_(static_cast<std::uint64_t>(::getpid()) << 32),
      watchdog_(io) {}

void MeetingLoops::start() {
  deadline_ = Clock::now() + std::chrono::microseconds(static_cast<long>(orders_.seconds * 1e6));
  last_progress_ = Clock::now();
  signals_.all_set_up();
  for (int loop = 0; loop < orders_.in_flight; ++loop) {
    ++running_;
    meet();
  }
  watch();
}

void MeetingLoops::meet() {
  const Clock::time_point began = Clock::now();
  joiner_.join(next_key_++, [this, began](const std::string& why, const PairSides& sides) {
    if (!why.empty()) {
      for (const auto& side : sides) {
        side->close();
      }
      return met(why, began);
    }
    // One byte from the answerer to the caller, one back, then both hang up.
    auto over = std::make_shared<bool>(false);
    const auto end = [this, sides, over, began](const std::string& failure) {
      if (*over) {
        return;
      }
      *over = true;
      for (const auto& side : sides) {
        side->close();
      }
      met(failure, began);
    };
    sides[1]->receive([sides, end](const std::string& error, const char* bytes, std::size_t) {
      if (!error.empty()) {
        return end("the caller's read: " + error);
      }
      if (*bytes != 'a') {
        return end("bytes changed on the way");
      }
      sides[1]->send("c", [end](const std::string& write_error) {
        if (!write_error.empty()) {
          end("write: " + write_error);
        }
      });
    });
    sides[0]->receive([end](const std::string& error, const char* bytes, std::size_t count) {
      if (!error.empty()) {
        return end("the answerer's read: " + error);
      }
      end(count == 1 && *bytes == 'c' ? "" : "bytes changed on the way");
    });
    sides[0]->send("a", [end](const std::string& write_error) {
      if (!write_error.empty()) {
        end("write: " + write_error);
      }
    });
  });
}

void MeetingLoops::met(const std::string& why, Clock::time_point began) {
  const Clock::time_point now = Clock::now();
  last_progress_ = now;
  if (why.empty()) {
    ++report_.finished;
    ++report_.joined;
    report_.bytes_checked += 2;
    report_.round_trips.add(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now - began).count()));
  } else {
    ++report_.failed;
    if (report_.first_failure.empty()) {
      report_.first_failure = why;
    }
  }
  report_.bytes_expected += 2;
  // A loop whose meeting failed stops, so that a target that refuses everything is not
  // hammered until the time is up.
  if (why.empty() && now < deadline_) {
    return meet();
  }
  if (--running_ == 0) {
    watchdog_.cancel();
    signals_.done();
  }
}

void MeetingLoops::watch() {
  watchdog_.expires_after(std::chrono::seconds(1));
  watchdog_.async_wait([this](const boost::system::error_code& error) {
    if (error) {
      return;
    }
    if (Clock::now() - last_progress_ > kStallLimit) {
      report_.failed += running_;
      report_.first_failure = "meetings stuck for " + std::to_string(kStallLimit.count()) + " s";
      running_ = 0;
      signals_.done();
      return;
    }
    watch();
  });
}

}  // namespace vesk::meet_load
