// Load benchmark of veskaron-meet (not a test; run it by hand, see --help). It plays whole
// games at a line's pace between many pairs at once, every byte checked, through the service,
// through a minimal relay of our own and over direct loopback connections in the same run, so
// that each figure of the service stands beside the relay's. The pairs are played by driver
// processes (this program run again with "--driver"), a thousand each, so that the driver is
// never what sets the pace.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "bench/meet_load/driver_process.h"
#include "bench/meet_load/load_phase.h"
#include "bench/meet_load/load_report.h"
#include "bench/meet_load/load_settings.h"
#include "bench/meet_load/process_readings.h"
#include "bench/meet_load/program_start.h"

namespace vesk::meet_load {
namespace {

// Descriptors the service or relay needs besides two per pair: its standard streams, the
// listener, the event loop's own, and the log.
constexpr long kReservedDescriptors = 40;
// A driver's own: its pipes, event loop and the direct floor's listener.
constexpr long kDriverReserve = 32;

// What `PROGRAM --version` says, on one line (run without a shell).
std::string version_of(const std::string& program) {
  int output[2] = {-1, -1};
  if (::pipe2(output, O_CLOEXEC) != 0) {
    return "version unknown";
  }
  const pid_t pid = start_program(program, {"--version"}, {-1, output[1], -1});
  ::close(output[1]);
  std::string text;
  char bytes[256];
  ssize_t count = 0;
  while ((count = ::read(output[0], bytes, sizeof bytes)) > 0) {
    text.append(bytes, static_cast<std::size_t>(count));
  }
  ::close(output[0]);
  if (pid > 0) {
    ::waitpid(pid, nullptr, 0);
  }
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "version unknown" : text;
}

Target target_of(Way way) {
  return way == Way::kTcp ? Target::kServiceTcp : Target::kServiceWebSocket;
}

class Run {
 public:
  Run(const LoadSettings& settings, std::string program)
      : settings_(settings), program_(std::move(program)) {}

  PhaseFigures phase(DriverMode mode, Target target, int pairs, int drivers,
                     const std::string& name) {
    const auto began = std::chrono::steady_clock::now();
    PhaseFigures figures = run_phase({mode, target, pairs, drivers}, settings_, program_);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The machine's load as the phase ends, since other work may come and go during a run.
    std::printf("  %s: %.1f s%s; load %s\n", name.c_str(), seconds,
                figures.problems.empty() ? "" : ", FAILED", load_averages().c_str());
    const TcpTroubles& lost = figures.tcp_troubles;
    if (lost.listen_overflows > 0 || lost.syn_retransmits > 0 || lost.timeouts > 0) {
      std::printf(
          "    the kernel meanwhile, machine-wide: %ld connections dropped at a full accept "
          "queue, %ld SYNs sent again, %ld retransmission timeouts\n",
          lost.listen_overflows, lost.syn_retransmits, lost.timeouts);
    }
    std::fflush(stdout);
    good_ = print_problems(stdout, name, figures) && good_;
    return figures;
  }

  bool good() const { return good_; }

 private:
  const LoadSettings& settings_;
  std::string program_;
  bool good_ = true;
};

int coordinate(const LoadSettings& settings) {
  std::signal(SIGPIPE, SIG_IGN);
  const auto began = std::chrono::steady_clock::now();
  const long limit = raise_open_file_limit();
  const int largest = static_cast<int>((limit - kReservedDescriptors) / 2);
  // A driver holds two descriptors a pair, two a meeting in flight, one a waiting answerer.
  const int pairs_per_driver =
      static_cast<int>(std::min<long>(settings.pairs_per_driver, (limit - kDriverReserve) / 2));
  const long driver_needs =
      std::max<long>(2L * settings.meetings_in_flight, settings.idle) + kDriverReserve;
  if (driver_needs > limit || settings.idle + kReservedDescriptors > limit) {
    std::fprintf(stderr,
                 "meet_load: a driver would need %ld descriptors and the service %ld; a process "
                 "may open %ld (fewer --meetings-in-flight or --idle)\n",
                 driver_needs, settings.idle + kReservedDescriptors, limit);
    return 2;
  }
  for (const std::string& needed : {settings.service, settings.relay}) {
    if (::access(needed.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "meet_load: cannot run %s: %s\n", needed.c_str(), std::strerror(errno));
      return 2;
    }
  }
  // The running file itself, even if a rebuild has replaced the one at its path meanwhile.
  const std::string program = "/proc/self/exe";
  std::printf("meet_load: %s (%s) against %s\n", settings.service.c_str(),
              version_of(settings.service).c_str(), settings.relay.c_str());
  if (!settings.service_options.empty()) {
    std::string options;
    for (const std::string& option : settings.service_options) {
      options += " " + option;
    }
    std::printf("  the service's own options after the benchmark's:%s\n", options.c_str());
  }
  std::printf(
      "  %ld descriptors a process: at most %d pairs (two each, %ld kept for the program); "
      "%u processors; load %s\n",
      limit, largest, kReservedDescriptors, std::thread::hardware_concurrency(),
      load_averages().c_str());
  std::fflush(stdout);

  Run run(settings, program);
  if (settings.idle > 0) {
    std::vector<PhaseFigures> idle;
    for (const Way way : settings.ways) {
      idle.push_back(run.phase(DriverMode::kIdle, target_of(way), settings.idle, 1,
                               std::string("waiting answerers over ") + way_name(way)));
    }
    print_idle(stdout, idle, settings);
  }
  for (const int wanted : settings.sizes) {
    const int pairs = wanted == kLargestSize ? largest : wanted;
    if (pairs > largest) {
      std::printf(
          "\n== %d pairs cannot be reached: the service would need %ld descriptors, a process "
          "may open %ld\n",
          pairs, 2L * pairs + kReservedDescriptors, limit);
      continue;
    }
    const int drivers = (pairs + pairs_per_driver - 1) / pairs_per_driver;
    SizeResults results;
    results.pairs = pairs;
    results.load_before = load_averages();
    const std::string size = std::to_string(pairs) + " pairs";
    std::printf("\n%s:\n", size.c_str());
    results.direct =
        run.phase(DriverMode::kGames, Target::kDirect, pairs, drivers, "direct floor, " + size);
    results.relay =
        run.phase(DriverMode::kGames, Target::kRelay, pairs, drivers, "minimal relay, " + size);
    for (const Way way : settings.ways) {
      results.services.push_back(
          run.phase(DriverMode::kGames, target_of(way), pairs, drivers,
                    std::string("service over ") + way_name(way) + ", " + size));
    }
    print_size(stdout, results, settings);
  }
  if (settings.meeting_drivers > 0) {
    JoiningResults joining;
    joining.load_before = load_averages();
    std::printf("\njoining:\n");
    joining.relay = run.phase(DriverMode::kMeetings, Target::kRelay, 0, settings.meeting_drivers,
                              "minimal relay, pairs");
    for (const Way way : settings.ways) {
      joining.services.push_back(
          run.phase(DriverMode::kMeetings, target_of(way), 0, settings.meeting_drivers,
                    std::string("service over ") + way_name(way) + ", meetings"));
    }
    print_joining(stdout, joining, settings);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("\nmeet_load: %s in %.0f s; load now %s\n",
              run.good() ? "every byte arrived unchanged, no pair failed" : "FAILED", seconds,
              load_averages().c_str());
  return run.good() ? 0 : 1;
}

}  // namespace
}  // namespace vesk::meet_load

int main(int argc, char** argv) {
  using namespace vesk::meet_load;
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] == "--driver") {
      return run_driver(arguments);
    }
    const ParsedSettings parsed = parse_load_settings(arguments);
    if (!parsed.settings) {
      const bool help = parsed.message.rfind("Usage:", 0) == 0;
      std::fputs(parsed.message.c_str(), help ? stdout : stderr);
      if (!help) {
        std::fputs("\n", stderr);
      }
      return help ? 0 : 2;
    }
    return coordinate(*parsed.settings);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "meet_load: %s\n", failure.what());
    return 1;
  }
}
