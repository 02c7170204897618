/*
 * Registers the driver's answerers, a limited number at a time, and holds their connections open
 * until end(). Each reply starts the next registration, so the number under way stays level until
 * none are left to start.
 */
#include "bench/meet_load/idle_answerers.h"

#include <string>
#include <utility>

namespace vesk::meet_load {
namespace {

// Registrations under way at once.
constexpr int kAtOnce = 32;

}  // namespace

IdleAnswerers::IdleAnswerers(boost::asio::io_context& io, const DriverOrders& orders,
                             DriverReport& report, DriverSignals signals)
    : orders_(orders),
      report_(report),
      signals_(std::move(signals)),
      joiner_(io, orders.target, orders.port) {
  report_.pairs = orders.pairs;
}

void IdleAnswerers::start() {
  if (orders_.pairs == 0) {
    // Only all_set_up here: done() follows from end(), as it does with answerers.
    return signals_.all_set_up();
  }
  for (int index = 0; index < kAtOnce && started_ < orders_.pairs; ++index) {
    register_next();
  }
}

void IdleAnswerers::register_next() {
  ++started_;
  joiner_.register_answerer([this](const std::string& why, const PairSides& sides) {
    if (why.empty()) {
      ++report_.joined;
      ++report_.finished;
      waiting_.push_back(sides[0]);
    } else {
      sides[0]->close();
      ++report_.failed;
      if (report_.first_failure.empty()) {
        report_.first_failure = why;
      }
    }
    if (started_ < orders_.pairs) {
      register_next();
    }
    // Failures count as answered too, so one refused registration does not hold up the signal.
    if (++answered_ == orders_.pairs) {
      signals_.all_set_up();
    }
  });
}

void IdleAnswerers::end() {
  for (const auto& side : waiting_) {
    side->close();
  }
  waiting_.clear();
  signals_.done();
}

}  // namespace vesk::meet_load
