// Load benchmark of veskaron-meet (not a test; run it by hand): starts the service as a
// program on a free loopback port, then
//  1. registers idle answerers and reports the service's memory per waiting answerer;
//  2. plays whole games at the line's pace (300 bit/s: a message is sent once its bytes would
//     have crossed the line) between many pairs at once, every byte checked, and reports the
//     service's peak resident memory;
//  3. meanwhile measures a shot's round trip (" 34 " CR out, "M" CR back at once) through the
//     service and over a direct loopback connection, and reports the delay the service adds.
//
//   meet_load [--pairs N] [--shots N] [--idle N] [--probes N] [--service PATH]
//
// A game: "PLAY" from both sides, N shots a side each answered, "Q" from the loser, the
// winner's 100-line dump, "AGAIN" from both; about 1 050 bytes, 36 s at the line's pace.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// 300 bit/s, 10 bits a byte.
constexpr double kByteMs = 1000.0 / 30.0;

// Defaults for a run without options. VESK_MEET_PROGRAM is a macro the build must define as the
// service's path.
struct Settings {
  int pairs = 1000;
  int shots = 60;
  int idle = 1000;
  int probes = 1000;
  std::string service = VESK_MEET_PROGRAM;
};

// --- The service as a program -------------------------------------------------------------

class ServiceProgram {
 public:
  // Forks and executes the service with its standard error on a pipe, then starts the reader
  // thread. If the pipe cannot be made, pid_ stays -1 and port_ stays 0, which run() reports as a
  // service that did not start.
  explicit ServiceProgram(const std::string& path) {
    int error_pipe[2] = {-1, -1};
    if (::pipe(error_pipe) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(error_pipe[1], STDERR_FILENO);
      ::close(error_pipe[0]);
      const std::string many = "1000000";
      ::execl(path.c_str(), path.c_str(), "--port", "0", "--bind", "127.0.0.1", "--max-connections",
              many.c_str(), "--max-per-address", many.c_str(), "--max-waiting", "100000",
              "--request-timeout-ms", "60000", nullptr);
      ::_exit(127);
    }
    ::close(error_pipe[1]);
    // The service logs a line per event; reading them all keeps it from waiting on a full pipe.
    reader_ = std::thread([this, fd = error_pipe[0]] {
      // Holds the tail of a line cut by the end of a read until the next read completes it.
      std::string text;
      char bytes[65536];
      ssize_t count = 0;
      while ((count = ::read(fd, bytes, sizeof bytes)) > 0) {
        text.append(bytes, static_cast<std::size_t>(count));
        std::size_t line_end = 0;
        while ((line_end = text.find('\n')) != std::string::npos) {
          const std::string line = text.substr(0, line_end);
          text.erase(0, line_end + 1);
          ++lines_;
          std::smatch match;
          if (port_ == 0 &&
              std::regex_search(line, match, std::regex(R"(listening on .*:(\d+))"))) {
            port_ = std::stoi(match[1]);
          }
          if (line.find("refused") != std::string::npos) {
            ++refusals_;
          }
        }
      }
      ::close(fd);
    });
  }
  // The order matters: the reader returns only at the end of the pipe, which comes once the
  // service has exited and its write end is closed. Joining before stop() would wait for a service
  // still running.
  ~ServiceProgram() {
    stop();
    if (reader_.joinable()) {
      reader_.join();
    }
  }

  // Polls for at most five seconds (500 times 10 ms) and returns 0 if no port was logged by then.
  int wait_for_port() const {
    for (int attempt = 0; attempt < 500 && port_ == 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return port_;
  }
  // "VmRSS" or "VmHWM" of the service, in KiB.
  long memory_kib(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      // Matches the field name only at the start of a line, as in "VmRSS:    5120 kB"; atol skips
      // the blanks and stops at the unit, giving 5120. The result is -1 when the field or the file
      // is missing, for instance after stop() has reaped the process.
      if (line.rfind(field + ":", 0) == 0) {
        return std::atol(line.c_str() + field.size() + 1);
      }
    }
    return -1;
  }
  // Sends SIGTERM and waits for the exit. Repeated calls return the stored status, so the
  // destructor may call it again after run() without signalling a process id that has already been
  // reaped.
  int stop() {
    if (pid_ <= 0 || exit_status_) {
      return exit_status_.value_or(-1);
    }
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // A death by signal is reported as a shell does: 128 plus the signal number, so 143 for
    // SIGTERM (15). A clean exit on SIGTERM gives 0.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return *exit_status_;
  }
  long refusals() const { return refusals_; }
  // Processor time the service has used so far, user and system, in seconds.
  double cpu_seconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the program's name in parentheses and may itself hold blanks or
    // parentheses, so counting starts after the last ')'. Skipping that and the blank lands on
    // field 3, the process state.
    const std::size_t after_name = text.rfind(')');
    if (after_name == std::string::npos) {
      return 0;
    }
    std::istringstream fields(text.substr(after_name + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
      // Fields 14 and 15 are user and system time in clock ticks; _SC_CLK_TCK turns them into
      // seconds. At 100 ticks a second, 250 ticks are 2.5 s.
      if (index == 14 || index == 15) {
        ticks += std::stod(field);
      }
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = -1;
  std::thread reader_;
  // The reader thread writes these counters while the main thread reads them, hence the atomics.
  std::atomic<int> port_ = 0;
  std::atomic<long> lines_ = 0;
  std::atomic<long> refusals_ = 0;
  // Empty until the service has been reaped; stop() uses it to tell whether there is still a
  // process to signal.
  std::optional<int> exit_status_;
};

// --- A game's messages --------------------------------------------------------------------

struct Message {
  int from = 0;  // 0 the answerer, 1 the caller
  std::string bytes;
};

// Builds the complete script of one game in the order the messages must cross. Since either side
// sends only after the previous message has arrived, this single list serves both players.
std::vector<Message> whole_game(int shots, std::mt19937& random) {
  std::uniform_int_distribution<int> square(0, 99);
  // Six of the eleven letters are M, so about 55 % of the answers are M.
  const std::string answers = "MMMMMMCBSDP";
  std::uniform_int_distribution<std::size_t> answer(0, answers.size() - 1);
  std::vector<Message> game = {{1, "PLAY\r"}, {0, "PLAY\r"}};
  for (int shot = 0; shot < 2 * shots; ++shot) {
    // The caller takes the even shots and so begins; each shot is followed by its answer from the
    // other side. With 60 shots a side that makes 120 shots and 120 answers.
    const int shooter = shot % 2 == 0 ? 1 : 0;
    // Squares 0 to 9 make four bytes and 10 to 99 five (" 7 " CR against " 34 " CR), so game
    // lengths differ slightly from pair to pair.
    game.push_back({shooter, " " + std::to_string(square(random)) + " \r"});
    game.push_back({1 - shooter, std::string(1, answers[answer(random)]) + "\r"});
  }
  game.push_back({0, "Q\r"});
  for (int line = 0; line < 100; ++line) {
    game.push_back({1, std::string(1, "MCBSDP "[line % 7]) + "\r"});
  }
  game.push_back({1, "AGAIN\r"});
  game.push_back({0, "AGAIN\r"});
  return game;
}

// --- One pair of players on the benchmark's own event loop --------------------------------

struct Totals {
  // Counters shared by all pairs. They need no lock because the pairs' handlers run only on the
  // thread that calls io.run().
  int joined = 0;
  int finished = 0;
  int failed = 0;
  std::uint64_t bytes_checked = 0;
  std::string first_failure;
};

// Plays one scripted game through the service, holding both players' sockets. start() does the
// handshake, then read() and send_next() take over: send_next() writes game_[next_] after its line
// time, check() verifies it at the far side, advances next_ and calls send_next() again. Every
// pending handler holds a shared_ptr to the pair, so a pair must be owned by a shared_ptr before
// start() is called.
class Pair : public std::enable_shared_from_this<Pair> {
 public:
  Pair(asio::io_context& io, const tcp::endpoint& service, std::vector<Message> game,
       Totals& totals)
      : sides_{tcp::socket(io), tcp::socket(io)},
        service_(service),
        game_(std::move(game)),
        timer_(io),
        totals_(totals) {}

  // Chains the handshake: side 0 sends ANSWER and gets "NUMBER n", then side 1 connects and sends
  // "CALL n", and both must read JOINED. Side 1 connects only after the number is known, since it
  // has nothing to dial before that.
  void start() {
    auto self = shared_from_this();
    sides_[0].async_connect(service_, [self](const boost::system::error_code& error) {
      if (error) {
        return self->fail("connect: " + error.message());
      }
      self->request(0, "ANSWER\n", [self](const std::string& reply) {
        if (reply.rfind("NUMBER ", 0) != 0) {
          return self->fail("ANSWER got '" + reply + "'");
        }
        const std::string number = reply.substr(7);
        self->sides_[1].async_connect(
            self->service_, [self, number](const boost::system::error_code& connect_error) {
              if (connect_error) {
                return self->fail("connect: " + connect_error.message());
              }
              self->request(1, "CALL " + number + "\n", [self](const std::string& called) {
                if (called != "JOINED") {
                  return self->fail("CALL got '" + called + "'");
                }
                self->read_line(0, [self](const std::string& joined) {
                  if (joined != "JOINED") {
                    return self->fail("answerer got '" + joined + "'");
                  }
                  ++self->totals_.joined;
                  // Both read loops start before the first send, so an arriving byte or a closed
                  // connection is noticed on either side from the first message on.
                  self->read(0);
                  self->read(1);
                  self->send_next();
                });
              });
            });
      });
    });
  }

 private:
  template <typename Then>
  void request(int side, std::string line, Then then) {
    auto self = shared_from_this();
    // async_write does not copy its data, so the handler shares ownership of the string and keeps
    // it alive until the write ends.
    auto bytes = std::make_shared<std::string>(std::move(line));
    asio::async_write(
        sides_[side], asio::buffer(*bytes),
        [self, side, bytes, then](const boost::system::error_code& error, std::size_t) {
          if (error) {
            return self->fail("write: " + error.message());
          }
          self->read_line(side, then);
        });
  }

  template <typename Then>
  void read_line(int side, Then then) {
    auto self = shared_from_this();
    asio::async_read_until(sides_[side], lines_[side], '\n',
                           [self, side, then](const boost::system::error_code& error, std::size_t) {
                             if (error) {
                               return self->fail("read: " + error.message());
                             }
                             std::istream stream(&self->lines_[side]);
                             std::string line;
                             std::getline(stream, line);
                             // Nothing may follow the reply yet. Game bytes are read through
                             // buffers_ and not through this stream buffer, so any left here would
                             // never reach check().
                             if (self->lines_[side].size() != 0) {
                               return self->fail("bytes after the reply");
                             }
                             then(line);
                           });
  }

  // The next message, once its bytes would have crossed the line.
  void send_next() {
    // The whole script has arrived. Setting done_ before the sockets close makes the reads this
    // aborts return quietly instead of counting as failures.
    if (next_ == game_.size()) {
      ++totals_.finished;
      done_ = true;
      boost::system::error_code ignored;
      sides_[0].close(ignored);
      sides_[1].close(ignored);
      return;
    }
    const Message& message = game_[next_];
    // At 33.3 ms a byte, the five bytes of " 34 " CR are held back about 167 ms and then written
    // at once.
    timer_.expires_after(std::chrono::microseconds(
        static_cast<long>(static_cast<double>(message.bytes.size()) * kByteMs * 1000.0)));
    auto self = shared_from_this();
    timer_.async_wait([self](const boost::system::error_code& error) {
      if (error || self->done_) {
        return;
      }
      // next_ still names the same message as when the timer was set, because only the arrival of
      // that message advances it. game_ does not change after construction, so its bytes stay
      // valid for the whole write.
      const Message& due = self->game_[self->next_];
      asio::async_write(self->sides_[due.from], asio::buffer(due.bytes),
                        [self](const boost::system::error_code& write_error, std::size_t) {
                          if (write_error) {
                            self->fail("write: " + write_error.message());
                          }
                        });
    });
  }

  void read(int side) {
    auto self = shared_from_this();
    sides_[side].async_read_some(
        asio::buffer(buffers_[side]),
        [self, side](const boost::system::error_code& error, std::size_t count) {
          // Tested before the error: closing the sockets at the end of a game or in fail()
          // completes the pending reads with an error that must not be counted.
          if (self->done_) {
            return;
          }
          if (error) {
            return self->fail("read: " + error.message());
          }
          // TCP may split or join messages, so bytes collect in inbox_ until check() can take a
          // whole message.
          self->inbox_[side].append(self->buffers_[side].data(), count);
          self->check(side);
          if (!self->done_) {
            self->read(side);
          }
        });
  }

  // Bytes arrived at `side`: they must be the message in flight to it, exactly.
  void check(int side) {
    while (!inbox_[side].empty()) {
      // Only one message is ever in flight, so bytes are wrong if the script is over or if this
      // side is itself the next sender.
      if (next_ == game_.size() || game_[next_].from == side) {
        return fail("bytes nobody sent");
      }
      const std::string& expected = game_[next_].bytes;
      // Compares as much as has arrived. If " 3" has come of " 34 " CR, the two bytes match and
      // the rest is awaited; a wrong byte fails at once, even in a partial message.
      const std::size_t compared = std::min(expected.size(), inbox_[side].size());
      if (inbox_[side].compare(0, compared, expected, 0, compared) != 0) {
        return fail("bytes changed on the way");
      }
      if (inbox_[side].size() < expected.size()) {
        return;
      }
      // Counted only when the whole message has matched, so the total equals bytes_expected in
      // run() only if every game was carried through to its end.
      totals_.bytes_checked += expected.size();
      inbox_[side].erase(0, expected.size());
      ++next_;
      send_next();
    }
  }

  // Ends the pair at its first failure. done_ is set before the sockets close and the timer is
  // cancelled, so the handlers this wakes change nothing, and a pair adds at most one to failed.
  // Only the first reason among all pairs is kept for the report.
  void fail(const std::string& why) {
    if (done_) {
      return;
    }
    done_ = true;
    ++totals_.failed;
    if (totals_.first_failure.empty()) {
      totals_.first_failure = why;
    }
    boost::system::error_code ignored;
    sides_[0].close(ignored);
    sides_[1].close(ignored);
    timer_.cancel();
  }

  std::array<tcp::socket, 2> sides_;
  tcp::endpoint service_;
  std::vector<Message> game_;
  asio::steady_timer timer_;
  Totals& totals_;
  std::array<asio::streambuf, 2> lines_;
  std::array<std::array<char, 512>, 2> buffers_{};
  std::array<std::string, 2> inbox_;
  // Index of the message now waiting to be sent or on its way; game_.size() means the game is
  // complete.
  std::size_t next_ = 0;
  bool done_ = false;
};

// --- Round trips of a shot, on their own thread with blocking sockets ---------------------

void no_delay(tcp::socket& socket) {
  // Switches off Nagle's algorithm, which could hold back a small write until earlier data is
  // acknowledged and so distort the measured times.
  socket.set_option(tcp::no_delay(true));
}

// The microseconds of each round trip: " 34 " CR from `shooter`, "M" CR back from `target`.
std::vector<double> round_trips(tcp::socket& shooter, tcp::socket& target, int count) {
  std::vector<double> trips;
  std::array<char, 5> shot{};
  std::array<char, 2> answer{};
  for (int index = 0; index < count; ++index) {
    const auto began = Clock::now();
    // The explicit lengths leave out the literals' closing zero byte. Each read blocks until its
    // array is full, so the answer starts only after all five bytes of the shot have arrived.
    asio::write(shooter, asio::buffer(" 34 \r", 5));
    asio::read(target, asio::buffer(shot));
    asio::write(target, asio::buffer("M\r", 2));
    asio::read(shooter, asio::buffer(answer));
    trips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - began).count());
    // The pause lies outside the timed part; it only spaces out the probes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return trips;
}

// Takes its own copy to sort, leaving the caller's order alone. The rank is rounded down without
// interpolation: for 1000 values, fraction 0.99 gives index 989. An empty list gives 0.
double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

struct RoundTrips {
  std::vector<double> through_service;
  std::vector<double> direct;
};

// Sets up two connections, one joined through the service and one direct, and times the same
// exchange on both. It uses blocking sockets and its own io_context, so its waits do not hold up
// the games' event loop.
RoundTrips measure_round_trips(const tcp::endpoint& service, int count) {
  asio::io_context io;
  RoundTrips result;
  // Through the service.
  tcp::socket answerer(io);
  tcp::socket caller(io);
  answerer.connect(service);
  no_delay(answerer);
  asio::write(answerer, asio::buffer(std::string("ANSWER\n")));
  asio::streambuf lines;
  asio::read_until(answerer, lines, '\n');
  std::istream stream(&lines);
  std::string reply;
  std::getline(stream, reply);
  caller.connect(service);
  no_delay(caller);
  // Drops the seven characters of "NUMBER " to leave the number to call.
  asio::write(caller, asio::buffer("CALL " + reply.substr(7) + "\n"));
  asio::streambuf caller_lines;
  asio::read_until(caller, caller_lines, '\n');
  // Waits for the answerer's own line about the call; otherwise that line would still be in the
  // socket and be read as part of the first shot.
  asio::read_until(answerer, lines, '\n');
  // Directly over loopback.
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  tcp::socket direct_caller(io);
  // Connecting before accepting on one thread works because the acceptor is already listening and
  // the kernel completes the handshake from its backlog.
  direct_caller.connect(acceptor.local_endpoint());
  tcp::socket direct_answerer = acceptor.accept();
  no_delay(direct_caller);
  no_delay(direct_answerer);
  // Alternating, so that both see the same load.
  for (int index = 0; index < count; index += 10) {
    const auto through = round_trips(caller, answerer, 10);
    const auto direct = round_trips(direct_caller, direct_answerer, 10);
    result.through_service.insert(result.through_service.end(), through.begin(), through.end());
    result.direct.insert(result.direct.end(), direct.begin(), direct.end());
  }
  return result;
}

// --- The runs ------------------------------------------------------------------------------

void raise_open_file_limit(int wanted) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  const rlim_t needed = static_cast<rlim_t>(wanted);
  if (limit.rlim_cur < needed) {
    // A process may raise its soft limit only as far as the hard limit. If that is too low, the
    // run goes on after a warning.
    limit.rlim_cur = std::min(needed, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  ::getrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < needed) {
    std::fprintf(stderr, "meet_load: only %lu descriptors allowed, %d wanted\n",
                 static_cast<unsigned long>(limit.rlim_cur), wanted);
  }
}

// Measures how much the service's resident memory grows while `count` answerers wait. The sockets
// stay open until the function returns, so all are still connected at the second reading;
// returning closes them.
long idle_answerers_memory(const ServiceProgram& service, const tcp::endpoint& endpoint, int count,
                           long& before_kib, long& after_kib) {
  asio::io_context io;
  std::vector<std::unique_ptr<tcp::socket>> answerers;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  before_kib = service.memory_kib("VmRSS");
  for (int index = 0; index < count; ++index) {
    auto socket = std::make_unique<tcp::socket>(io);
    socket->connect(endpoint);
    asio::write(*socket, asio::buffer(std::string("ANSWER\n")));
    asio::streambuf lines;
    // Waits for the reply to ANSWER, so each answerer has been dealt with by the service before
    // the next one connects.
    asio::read_until(*socket, lines, '\n');
    answerers.push_back(std::move(socket));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  after_kib = service.memory_kib("VmRSS");
  return after_kib - before_kib;
}

std::optional<Settings> parse(int argc, char** argv) {
  Settings settings;
  // Reads options in name and value pairs; a repeated option takes its last value. A value that
  // does not begin with a number makes std::stoi throw, which main() reports.
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string name = argv[index];
    const std::string value = argv[index + 1];
    if (name == "--pairs") {
      settings.pairs = std::stoi(value);
    } else if (name == "--shots") {
      settings.shots = std::stoi(value);
    } else if (name == "--idle") {
      settings.idle = std::stoi(value);
    } else if (name == "--probes") {
      settings.probes = std::stoi(value);
    } else if (name == "--service") {
      settings.service = value;
    } else {
      return std::nullopt;
    }
  }
  // With the program's name, complete pairs make argc odd. An even count means a name without its
  // value, which the loop above leaves unread.
  if (argc % 2 == 0) {
    return std::nullopt;
  }
  return settings;
}

int run(int argc, char** argv) {
  const std::optional<Settings> parsed = parse(argc, argv);
  if (!parsed) {
    std::fprintf(stderr,
                 "usage: meet_load [--pairs N] [--shots N] [--idle N] [--probes N] "
                 "[--service PATH]\n");
    return 2;
  }
  const Settings& settings = *parsed;
  std::signal(SIGPIPE, SIG_IGN);
  // Two sockets a pair, one an idle answerer and some to spare: 3256 with the defaults. This comes
  // before the service starts because a child process inherits the limit.
  raise_open_file_limit(2 * settings.pairs + settings.idle + 256);

  ServiceProgram service(settings.service);
  const int port = service.wait_for_port();
  if (port == 0) {
    std::fprintf(stderr, "meet_load: the service did not start (%s)\n", settings.service.c_str());
    return 1;
  }
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"),
                               static_cast<unsigned short>(port));
  const long started_kib = service.memory_kib("VmRSS");

  long before_kib = 0;
  long after_kib = 0;
  const long idle_kib =
      idle_answerers_memory(service, endpoint, settings.idle, before_kib, after_kib);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  asio::io_context io;
  Totals totals;
  // The fixed seed gives the same games on every run with the same standard library, so runs can
  // be compared.
  std::mt19937 random(1);
  std::uint64_t bytes_expected = 0;
  std::vector<std::shared_ptr<Pair>> pairs;
  for (int index = 0; index < settings.pairs; ++index) {
    std::vector<Message> game = whole_game(settings.shots, random);
    for (const Message& message : game) {
      bytes_expected += message.bytes.size();
    }
    pairs.push_back(std::make_shared<Pair>(io, endpoint, std::move(game), totals));
  }
  // The pairs come in over the first two seconds, as players would, not in one burst.
  asio::steady_timer stagger(io);
  std::size_t started = 0;
  // Starts ten pairs and sets the timer for the next ten 20 ms later; 1000 pairs take 99 waits,
  // just under two seconds. The handlers refer to locals of run(), which stay alive until io.run()
  // returns.
  std::function<void()> start_some = [&] {
    for (int batch = 0; batch < 10 && started < pairs.size(); ++batch) {
      pairs[started++]->start();
    }
    if (started < pairs.size()) {
      stagger.expires_after(std::chrono::milliseconds(20));
      stagger.async_wait([&](const boost::system::error_code&) { start_some(); });
    }
  };
  start_some();

  const auto began = Clock::now();
  const double cpu_before = service.cpu_seconds();
  RoundTrips trips;
  // The probes begin after five seconds, when the default pairs have all been started and their
  // games are under way.
  std::thread prober([&] {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    trips = measure_round_trips(endpoint, settings.probes);
  });
  long peak_during_kib = 0;
  std::atomic<bool> running = true;
  // Samples memory every 200 ms beside the event loop. peak_during_kib is a plain long: the
  // sampler alone writes it, and run() reads it only after joining the thread.
  std::thread sampler([&] {
    while (running) {
      peak_during_kib = std::max(peak_during_kib, service.memory_kib("VmRSS"));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  // Returns when no handler is pending, that is when each pair has finished or failed. Time and
  // processor use are taken right after it, so probes still running then do not lengthen the
  // reported game time.
  io.run();
  const double game_seconds = std::chrono::duration<double>(Clock::now() - began).count();
  const double cpu_during = service.cpu_seconds() - cpu_before;
  prober.join();
  running = false;
  sampler.join();
  // The kernel's high-water mark may trail a sample taken just before it.
  const long peak_kib = std::max(service.memory_kib("VmHWM"), peak_during_kib);
  // Must follow the last memory and processor readings, because the process's /proc entry is gone
  // once it has been reaped.
  const int exit_status = service.stop();

  // round_trips() gives microseconds; the report is in milliseconds.
  const double through_p50 = percentile(trips.through_service, 0.5) / 1000.0;
  const double through_p99 = percentile(trips.through_service, 0.99) / 1000.0;
  const double direct_p50 = percentile(trips.direct, 0.5) / 1000.0;
  const double direct_p99 = percentile(trips.direct, 0.99) / 1000.0;
  std::printf("veskaron-meet under load (%s)\n", settings.service.c_str());
  std::printf("  service at start:                 %ld KiB resident\n", started_kib);
  std::printf("  %d idle waiting answerers:      %ld KiB more (%ld -> %ld), %.2f KiB each\n",
              settings.idle, idle_kib, before_kib, after_kib,
              static_cast<double>(idle_kib) / settings.idle);
  std::printf("  %d pairs, %d shots a side, at 300 bit/s: %d joined, %d finished, %d failed%s%s\n",
              settings.pairs, settings.shots, totals.joined, totals.finished, totals.failed,
              totals.first_failure.empty() ? "" : ": ", totals.first_failure.c_str());
  std::printf("  bytes checked:                    %llu of %llu sent (all games took %.1f s)\n",
              static_cast<unsigned long long>(totals.bytes_checked),
              static_cast<unsigned long long>(bytes_expected), game_seconds);
  std::printf("  service peak resident:            %ld KiB\n", peak_kib);
  std::printf("  service processor time:           %.1f s in %.1f s (%.0f %% of one core)\n",
              cpu_during, game_seconds, 100.0 * cpu_during / game_seconds);
  std::printf(
      "  shot round trip, %zu each:  through the service p50 %.3f ms, p99 %.3f ms; "
      "direct p50 %.3f ms, p99 %.3f ms\n",
      trips.through_service.size(), through_p50, through_p99, direct_p50, direct_p99);
  std::printf(
      "  added by the service:             p50 %.3f ms, p99 %.3f ms (goal: p99 under 2 ms)\n",
      through_p50 - direct_p50, through_p99 - direct_p99);
  std::printf("  refusals logged: %ld; service exit status on SIGTERM: %d\n", service.refusals(),
              exit_status);
  // Succeeds only if all pairs finished, every expected byte was checked and the service exited
  // with 0. The measured delays and memory do not affect the result.
  return totals.failed == 0 && totals.finished == settings.pairs &&
                 totals.bytes_checked == bytes_expected && exit_status == 0
             ? 0
             : 1;
}

}  // namespace

// Turns an exception from run(), such as a refused connection or a malformed number, into a
// message and exit status 1; a usage error gives 2.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "meet_load: %s\n", failure.what());
    return 1;
  }
}
