/*
 * Plays the driver's pairs through their scripted games. GamePlay starts the pairs in batches, and
 * each pair joins, then sends one message at a time, where the full arrival of one triggers the
 * paced send of the next. Pairs write their results into the shared DriverReport and tell GamePlay
 * when they are set up and when they are over; from those two counts it raises the driver's
 * signals. A one-second watchdog fails pairs in which nothing moves.
 */
#include "bench/meet_load/game_play.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "bench/meet_load/game_script.h"

namespace vesk::meet_load {

namespace {

namespace asio = boost::asio;

// 10 pairs every 20 ms: a driver's thousand come in over two seconds.
constexpr int kPairsAtOnce = 10;
constexpr std::chrono::milliseconds kStagger{20};

std::uint64_t microseconds(Clock::duration duration) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

}  // namespace

// One pair and its game. Index 0 is the answerer and 1 the caller, in sides_, inbox_ and a
// message's `from` alike. The pending handlers hold a shared pointer, so the pair outlives them.
// It ends once, in finish() or fail(), and both report exactly one game_over().
class GamePair : public std::enable_shared_from_this<GamePair> {
 public:
  GamePair(asio::io_context& io, GamePlay& play, std::vector<GameMessage> game, double byte_ms)
      : play_(play), game_(std::move(game)), byte_ms_(byte_ms), timer_(io) {
    // Counted before any joining, so a pair that fails leaves bytes_checked short of
    // bytes_expected.
    for (const GameMessage& message : game_) {
      play_.report().bytes_expected += message.bytes.size();
    }
  }

  void start(PairJoiner& joiner, std::uint64_t key) {
    last_progress_ = Clock::now();
    joiner.join(
        key,
        [self = shared_from_this()](const std::string& why, const PairSides& sides) {
          // Kept before the checks, since hang_up() closes what sides_ holds, on failure and after
          // a late join too.
          self->sides_ = sides;
          if (self->done_) {
            return self->hang_up();  // given up on while it joined
          }
          if (!why.empty()) {
            self->fail(why);
            return;
          }
          self->joined();
        },
        join_step_);
  }

  void check(Clock::time_point now) {
    // Joining does not renew last_progress_, so a join as a whole must fit in the limit.
    if (!done_ && now - last_progress_ > kStallLimit) {
      fail("nothing moved for " + std::to_string(kStallLimit.count()) + " s " + stage());
    }
  }

 private:
  std::string stage() const {
    if (!set_up_) {
      return *join_step_ != nullptr ? std::string("while joining: ") + *join_step_
                                    : "while joining";
    }
    return "waiting for message " + std::to_string(next_ + 1) + " of " +
           std::to_string(game_.size()) +
           (game_[next_].from == 0 ? " (to the caller)" : " (to the answerer)");
  }

  void joined() {
    set_up_ = true;
    ++play_.report().joined;
    play_.set_up();
    last_progress_ = Clock::now();
    // Both sides listen before the first send, so a message's receiver is ready for it.
    for (int side = 0; side < 2; ++side) {
      sides_[side]->receive([self = shared_from_this(), side](
                                const std::string& why, const char* bytes, std::size_t count) {
        if (self->done_) {
          return;
        }
        if (!why.empty()) {
          return self->fail("read: " + why);
        }
        self->arrived(side, bytes, count);
      });
    }
    send_next();
  }

  // The next message, once its bytes would have crossed the line.
  void send_next() {
    if (next_ == game_.size()) {
      return finish();
    }
    const GameMessage& message = game_[next_];
    // At 300 bit/s byte_ms_ is 33.3, so the five bytes of "PLAY\r" wait about 167 ms.
    timer_.expires_after(std::chrono::microseconds(
        static_cast<long>(static_cast<double>(message.bytes.size()) * byte_ms_ * 1000.0)));
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
      if (error || self->done_) {
        return;
      }
      const GameMessage& due = self->game_[self->next_];
      self->sent_at_ = Clock::now();
      // The game's time starts here, without the joining and the first message's wait for the
      // line.
      if (self->next_ == 0) {
        self->began_ = self->sent_at_;
      }
      self->sides_[due.from]->send(due.bytes, [self](const std::string& why) {
        if (!why.empty()) {
          self->fail("write: " + why);
        }
      });
    });
  }

  // Bytes arrived at `side`: they must be the message in flight to it, exactly.
  void arrived(int side, const char* bytes, std::size_t count) {
    inbox_[side].append(bytes, count);
    const Clock::time_point now = Clock::now();
    last_progress_ = now;
    // A message may come in pieces: "PL" matches as a prefix and stays in the inbox until "AY\r"
    // completes it. Bytes left over after a whole message go round again and are held against the
    // next one.
    while (!inbox_[side].empty() && !done_) {
      if (next_ == game_.size() || game_[next_].from == side) {
        return fail("bytes nobody sent");
      }
      const GameMessage& expected = game_[next_];
      const std::size_t compared = std::min(expected.bytes.size(), inbox_[side].size());
      if (inbox_[side].compare(0, compared, expected.bytes, 0, compared) != 0) {
        return fail("bytes changed on the way");
      }
      if (inbox_[side].size() < expected.bytes.size()) {
        return;
      }
      const std::uint64_t took = microseconds(now - sent_at_);
      // A shot's time is held until its answer is in. With 400 µs for the shot and 350 µs for the
      // answer, 750 µs are recorded; the answer's pacing falls between the two and is in neither.
      if (expected.kind == MessageKind::kShot) {
        shot_microseconds_ = took;
      } else if (expected.kind == MessageKind::kAnswer) {
        play_.report().round_trips.add(shot_microseconds_ + took);
      }
      play_.report().bytes_checked += expected.bytes.size();
      play_.count_message(now);
      inbox_[side].erase(0, expected.bytes.size());
      last_arrival_ = now;
      ++next_;
      send_next();
    }
  }

  void finish() {
    // Set before hang_up(), so that callbacks still to come return early and do not count as a
    // failure.
    done_ = true;
    DriverReport& report = play_.report();
    ++report.finished;
    const double seconds = std::chrono::duration<double>(last_arrival_ - began_).count();
    ++report.games_timed;
    report.game_seconds_sum += seconds;
    report.game_seconds_max = std::max(report.game_seconds_max, seconds);
    hang_up();
    play_.game_over();
  }

  void fail(const std::string& why) {
    // One breakdown can reach both sides' callbacks and the watchdog; the first to call decides.
    if (done_) {
      return;
    }
    done_ = true;
    DriverReport& report = play_.report();
    ++report.failed;
    if (report.first_failure.empty()) {
      report.first_failure = why;
    }
    hang_up();
    // A pair that never joined still counts as set up, or all_set_up would wait for it for ever.
    if (!set_up_) {
      set_up_ = true;
      play_.set_up();
    }
    play_.game_over();
  }

  void hang_up() {
    timer_.cancel();
    // The sides are empty while the join is still under way.
    for (const auto& side : sides_) {
      if (side) {
        side->close();
      }
    }
  }

  GamePlay& play_;
  std::vector<GameMessage> game_;
  double byte_ms_;
  asio::steady_timer timer_;
  PairSides sides_;
  std::array<std::string, 2> inbox_;
  std::size_t next_ = 0;
  Clock::time_point began_;
  Clock::time_point sent_at_;
  Clock::time_point last_arrival_;
  Clock::time_point last_progress_;
  std::uint64_t shot_microseconds_ = 0;
  JoinStep join_step_ = std::make_shared<const char*>();
  bool set_up_ = false;
  bool done_ = false;
};

// Seeds run on from first_pair, so the games depend on a pair's number in the whole run, not on
// how the pairs are split among drivers. base_ is rebuilt from the coordinator's steady clock
// reading, which makes slot numbers agree across processes.
GamePlay::GamePlay(asio::io_context& io, const DriverOrders& orders, DriverReport& report,
                   DriverSignals signals)
    : orders_(orders),
      report_(report),
      signals_(std::move(signals)),
      joiner_(io, orders.target, orders.port),
      stagger_(io),
      watchdog_(io),
      base_(Clock::time_point(std::chrono::nanoseconds(orders.base_ns))) {
  report_.pairs = orders.pairs;
  const double byte_ms = 10'000.0 / orders.bits_per_second;  // 10 bits a byte
  for (int index = 0; index < orders.pairs; ++index) {
    const auto seed = static_cast<std::uint32_t>(orders.first_pair + index + 1);
    pairs_.push_back(
        std::make_shared<GamePair>(io, *this, whole_game(orders.shots, seed), byte_ms));
  }
}

GamePlay::~GamePlay() = default;

void GamePlay::start() {
  // With no pairs nobody would call set_up() or game_over(), so the signals are given here.
  if (pairs_.empty()) {
    signals_.all_set_up();
    signals_.done();
    return;
  }
  start_some();
  watch();
}

void GamePlay::start_some() {
  // A key no other driver's pair has: the process id and the pair's number.
  const auto process = static_cast<std::uint64_t>(::getpid()) << 32;
  for (int batch = 0; batch < kPairsAtOnce && started_ < pairs_.size(); ++batch, ++started_) {
    pairs_[started_]->start(joiner_, process | started_);
  }
  if (started_ < pairs_.size()) {
    stagger_.expires_after(kStagger);
    stagger_.async_wait([this](const boost::system::error_code& error) {
      if (!error) {
        start_some();
      }
    });
  }
}

void GamePlay::watch() {
  watchdog_.expires_after(std::chrono::seconds(1));
  watchdog_.async_wait([this](const boost::system::error_code& error) {
    if (error) {
      return;
    }
    const Clock::time_point now = Clock::now();
    // Pairs not yet started have no last_progress_ and would look stalled.
    for (std::size_t index = 0; index < started_; ++index) {
      pairs_[index]->check(now);
    }
    // A check above may have ended the last pair, and the cancel in game_over() does not stop a
    // timer armed after it.
    if (over_ < static_cast<int>(pairs_.size())) {
      watch();
    }
  });
}

void GamePlay::set_up() {
  if (++set_up_ == static_cast<int>(pairs_.size())) {
    signals_.all_set_up();
  }
}

void GamePlay::game_over() {
  // A failed pair counts too, since it also leaves fewer pairs playing.
  if (++over_ == 1) {
    signals_.first_finished();
  }
  if (over_ == static_cast<int>(pairs_.size())) {
    stagger_.cancel();
    watchdog_.cancel();
    signals_.done();
  }
}

void GamePlay::count_message(Clock::time_point arrival) {
  // An arrival 2,350 ms after base_ goes to slot 23; one before base_ would go to slot 0. The
  // vector grows only as far as the latest slot used.
  const auto slot = static_cast<std::size_t>(std::max<long>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(arrival - base_).count() / kSlotMs));
  if (slot >= report_.messages_per_slot.size()) {
    report_.messages_per_slot.resize(slot + 1);
  }
  ++report_.messages_per_slot[slot];
}

}  // namespace vesk::meet_load
