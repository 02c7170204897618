#include "bench/meet_load/driver_process.h"

#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <csignal>
#include <cstdio>
#include <istream>
#include <memory>

#include "bench/meet_load/driver_orders.h"
#include "bench/meet_load/game_play.h"
#include "bench/meet_load/idle_answerers.h"
#include "bench/meet_load/meeting_loops.h"

namespace vesk::meet_load {
namespace {

namespace asio = boost::asio;

void say(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
    if (count <= 0) {
      std::_Exit(1);  // the coordinator is gone
    }
    written += static_cast<std::size_t>(count);
  }
}

double own_processor_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::unique_ptr<DriverWork> work_for(asio::io_context& io, const DriverOrders& orders,
                                     DriverReport& report, DriverSignals signals) {
  switch (orders.mode) {
    case DriverMode::kGames:
      return std::make_unique<GamePlay>(io, orders, report, std::move(signals));
    case DriverMode::kMeetings:
      return std::make_unique<MeetingLoops>(io, orders, report, std::move(signals));
    case DriverMode::kIdle:
      return std::make_unique<IdleAnswerers>(io, orders, report, std::move(signals));
  }
  return nullptr;
}

}  // namespace

int run_driver(const std::vector<std::string>& arguments) {
  const std::optional<DriverOrders> orders = parse_driver_orders(arguments);
  if (!orders) {
    std::fprintf(stderr, "meet_load: a driver's orders are wrong\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  asio::io_context io(1);
  DriverReport report;
  double cpu_at_go = 0;
  Clock::time_point go_time;
  DriverSignals signals;
  signals.all_set_up = [] { say("joined"); };
  signals.first_finished = [] { say("finishing"); };
  signals.done = [&] {
    report.cpu_seconds = own_processor_seconds() - cpu_at_go;
    report.elapsed_seconds = std::chrono::duration<double>(Clock::now() - go_time).count();
    say(report_line(report));
    io.stop();
  };
  const std::unique_ptr<DriverWork> work = work_for(io, *orders, report, signals);

  asio::posix::stream_descriptor control(io, ::dup(STDIN_FILENO));
  asio::streambuf commands;
  std::function<void()> listen = [&] {
    asio::async_read_until(control, commands, '\n',
                           [&](const boost::system::error_code& error, std::size_t) {
                             if (error) {
                               std::_Exit(1);  // the coordinator is gone
                             }
                             std::istream in(&commands);
                             std::string command;
                             std::getline(in, command);
                             if (command == "go") {
                               cpu_at_go = own_processor_seconds();
                               go_time = Clock::now();
                               work->start();
                             } else if (command == "end") {
                               work->end();
                             }
                             listen();
                           });
  };
  listen();
  say("ready");
  io.run();
  return 0;
}

}  // namespace vesk::meet_load
