/*
 * Runs one phase of the measurement from start to figures. It starts the target unless the pairs
 * connect directly, splits the work among driver processes and follows the lines they print: all
 * ready brings "go", all joined opens the measuring window, and the first "finishing" closes it.
 * Meanwhile PhaseWatch samples the target's memory and sockets. Afterwards the drivers' reports
 * are merged, the target is stopped, and whatever went wrong is gathered in the figures' problems.
 */
#include "bench/meet_load/load_phase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>

#include "bench/meet_load/driver_fleet.h"
#include "bench/meet_load/game_script.h"
#include "bench/meet_load/target_program.h"

namespace vesk::meet_load {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kSampleEvery{100};
// Dumping tens of thousands of sockets takes the kernel a moment: not too often.
constexpr std::chrono::seconds kCensusEvery{2};
constexpr std::chrono::seconds kStartLimit{30};

// Port 0 lets the system pick a free one; run_phase() learns it from wait_for_port().
std::vector<std::string> service_arguments(const LoadSettings& settings) {
  // Limits far above what the run needs, so that the service is measured, not its defaults;
  // given first, so that the options after "--" win.
  std::vector<std::string> arguments = {"--port",
                                        "0",
                                        "--bind",
                                        "127.0.0.1",
                                        "--max-connections",
                                        "1000000",
                                        "--max-per-address",
                                        "1000000",
                                        "--max-waiting",
                                        "100000",
                                        "--request-timeout-ms",
                                        "60000"};
  arguments.insert(arguments.end(), settings.service_options.begin(),
                   settings.service_options.end());
  return arguments;
}

// How long the phase may take before the coordinator gives up on its drivers.
std::chrono::seconds time_allowed(const PhasePlan& plan, const LoadSettings& settings) {
  if (plan.mode == DriverMode::kMeetings) {
    return std::chrono::seconds(static_cast<long>(settings.meeting_seconds) + 90);
  }
  if (plan.mode == DriverMode::kIdle) {
    return std::chrono::seconds(120);
  }
  std::size_t bytes = 0;
  for (const GameMessage& message : whole_game(settings.shots, 1)) {
    bytes += message.bytes.size();
  }
  // Ten bits a byte, as the drivers pace it. A game of 1,050 bytes at 300 bit/s takes 35 s, which
  // allows 3 * 35 + 120 = 225 s from "go".
  const double game_seconds = static_cast<double>(bytes) * 10.0 / settings.bits_per_second;
  return std::chrono::seconds(static_cast<long>(3 * game_seconds) + 120);
}

// Must divide as GamePlay::count_message() does, from the same base, or the window would pick
// other slots than the drivers filled.
long slot_of(Clock::time_point time, Clock::time_point base) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time - base).count() / kSlotMs);
}

// Collects the target's figures while the phase runs. The measuring window lies between
// all_set_up() and first_finished(), when every pair has joined and none is over. Without a target
// the readings are skipped, but the window is still timed.
class PhaseWatch {
 public:
  PhaseWatch(PhaseFigures& figures, const TargetProgram* target, int port)
      : figures_(figures), target_(target), port_(port) {}

  void sample() {
    if (target_ == nullptr) {
      return;
    }
    const MemoryReading memory = read_memory(target_->pid());
    // The reading's own peak covers what happens between samples; the anonymous peak below comes
    // from the samples alone.
    figures_.peak_resident_kib =
        std::max({figures_.peak_resident_kib, memory.resident_kib, memory.peak_resident_kib});
    figures_.peak_anonymous_kib = std::max(figures_.peak_anonymous_kib, memory.anonymous_kib);
  }

  void census() {
    if (target_ == nullptr) {
      return;
    }
    const SocketMemory now = socket_memory(port_);
    // Keeps the reading with the most sockets, or the fuller buffers among equals, as a whole, so
    // its figures belong to one moment.
    if (now.sockets > figures_.sockets.sockets ||
        (now.sockets == figures_.sockets.sockets &&
         now.buffer_bytes > figures_.sockets.buffer_bytes)) {
      figures_.sockets = now;
    }
    last_census_ = Clock::now();
  }

  void all_set_up(Clock::time_point now) {
    set_up_ = true;
    set_up_at_ = now;
    if (target_ != nullptr) {
      // Where the window's processor time starts; first_finished() subtracts it.
      window_cpu_start_ = processor_seconds(target_->pid());
      const MemoryReading memory = read_memory(target_->pid());
      figures_.set_up_resident_kib = memory.resident_kib;
      figures_.set_up_anonymous_kib = memory.anonymous_kib;
    }
    census();
  }

  void first_finished(Clock::time_point now, Clock::time_point base) {
    // Each driver reports its own first finish, and only the earliest closes the window. If it
    // comes before all have joined it is ignored, and a later one, from another driver, may still
    // close it.
    if (finished_ || !set_up_) {
      return;
    }
    finished_ = true;
    // The slot in which the last pair joined is only partly inside the window, so counting starts
    // with the next; end_slot is left out for the same reason. Set up at 2.35 s and closed at
    // 30.12 s, the window covers slots 24 to 300.
    const long first_slot = slot_of(set_up_at_, base) + 1;
    const long end_slot = slot_of(now, base);
    first_slot_ = first_slot;
    end_slot_ = end_slot;
    if (target_ != nullptr) {
      figures_.window_cpu_seconds = processor_seconds(target_->pid()) - window_cpu_start_;
    }
    figures_.window_seconds = std::chrono::duration<double>(now - set_up_at_).count();
  }

  bool census_due() const { return Clock::now() - last_census_ > kCensusEvery; }
  // The message counts are whole tenths of a second; the processor time is scaled to them.
  void count_window_messages() {
    // Without a whole slot there is no rate to give, and a window of 0 seconds says so.
    if (!finished_ || end_slot_ <= first_slot_) {
      figures_.window_seconds = 0;
      return;
    }
    const double slots_seconds = static_cast<double>(end_slot_ - first_slot_) * kSlotMs / 1000.0;
    figures_.window_messages = figures_.totals.messages_between(first_slot_, end_slot_);
    // With slots 24 to 300 the messages span 27.7 s while the processor time was taken over 27.77
    // s, so it is scaled by 27.7 / 27.77. Call this once, after the reports are merged: it reads
    // the totals and overwrites both window figures.
    if (figures_.window_seconds > 0) {
      figures_.window_cpu_seconds *= slots_seconds / figures_.window_seconds;
    }
    figures_.window_seconds = slots_seconds;
  }

 private:
  PhaseFigures& figures_;
  const TargetProgram* target_;
  int port_;
  bool set_up_ = false;
  bool finished_ = false;
  Clock::time_point set_up_at_;
  Clock::time_point last_census_;
  double window_cpu_start_ = 0;
  long first_slot_ = 0;
  long end_slot_ = 0;
};

std::vector<DriverOrders> split(const PhasePlan& plan, const LoadSettings& settings, int port,
                                Clock::time_point base) {
  std::vector<DriverOrders> orders;
  int first = 0;
  for (int index = 0; index < plan.drivers; ++index) {
    DriverOrders each;
    each.mode = plan.mode;
    each.target = plan.target;
    each.port = port;
    // The first drivers take the remainder: 10 pairs among 3 drivers make 4, 3 and 3, with
    // first_pair 0, 4 and 7. Pair numbers thus run on without gaps, and so do the game seeds made
    // from them.
    each.pairs = plan.pairs / plan.drivers + (index < plan.pairs % plan.drivers ? 1 : 0);
    each.first_pair = first;
    first += each.pairs;
    each.shots = settings.shots;
    each.bits_per_second = settings.bits_per_second;
    // Sent as nanoseconds since the steady clock's epoch, from which a driver on the same machine
    // rebuilds the time point.
    each.base_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(base.time_since_epoch()).count();
    each.seconds = settings.meeting_seconds;
    each.in_flight = settings.meetings_in_flight;
    orders.push_back(each);
  }
  return orders;
}

}  // namespace

// Problems do not throw but are added to the figures, so a phase that went wrong still returns
// what it measured. Only a target that does not start listening ends it early.
PhaseFigures run_phase(const PhasePlan& plan, const LoadSettings& settings,
                       const std::string& program) {
  PhaseFigures figures;
  figures.plan = plan;
  std::unique_ptr<TargetProgram> target;
  int port = 0;
  if (plan.target != Target::kDirect) {
    const bool relay = plan.target == Target::kRelay;
    target = std::make_unique<TargetProgram>(
        relay ? settings.relay : settings.service,
        relay ? std::vector<std::string>{} : service_arguments(settings));
    const std::optional<int> listening = target->wait_for_port();
    if (!listening) {
      target->stop();
      figures.problems.push_back(std::string(relay ? settings.relay : settings.service) +
                                 " did not start listening:\n" + target->last_lines());
      return figures;
    }
    port = *listening;
    figures.has_target = true;
    // Whatever it does once at start is over before the idle reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    figures.at_start = read_memory(target->pid());
  }

  // These counts are compared with a second reading at the end, so that only the phase's own share
  // is reported.
  const TcpTroubles troubles_before = tcp_troubles();
  const Clock::time_point base = Clock::now();
  DriverFleet fleet(program, split(plan, settings, port, base));
  PhaseWatch watch(figures, target.get(), port);
  // One place for each driver, left empty until its report is read, which shows afterwards who
  // gave none.
  std::vector<std::optional<DriverReport>> reports(static_cast<std::size_t>(fleet.size()));
  int ready = 0;
  int set_up = 0;
  bool went = false;
  double cpu_at_go = 0;
  Clock::time_point go_time = Clock::now();
  Clock::time_point last_sample = go_time;
  const Clock::time_point start_limit = go_time + kStartLimit;
  const std::chrono::seconds allowed = time_allowed(plan, settings);
  if (!fleet.started()) {
    figures.problems.push_back("the driver processes could not be started");
  }
  while (fleet.started() && !fleet.all_ended()) {
    for (const DriverFleet::Line& line : fleet.read_lines(kSampleEvery)) {
      const Clock::time_point now = Clock::now();
      // Only the last driver's "ready" passes this test. The earlier ones raise the count and fall
      // through to the final branch, which lets them by without complaint; "joined" works the same
      // way.
      if (line.text == "ready" && ++ready == fleet.size()) {
        if (target) {
          // Read before "go" is told, so that the target's first work for the drivers is counted.
          cpu_at_go = processor_seconds(target->pid());
        }
        go_time = Clock::now();
        went = true;
        fleet.tell_all("go");
      } else if (line.text == "joined" && ++set_up == fleet.size()) {
        watch.all_set_up(now);
        if (plan.mode == DriverMode::kIdle) {
          // Sampled before "end", on which the drivers close the waiting connections.
          watch.sample();
          fleet.tell_all("end");
        }
      } else if (line.text == "finishing") {
        watch.first_finished(now, base);
      } else if (line.text.rfind("report", 0) == 0) {
        DriverReport report;
        if (parse_report_line(line.text, report)) {
          reports[static_cast<std::size_t>(line.driver)] = report;
        } else {
          figures.problems.push_back("driver " + std::to_string(line.driver) +
                                     " reported what cannot be read");
        }
      } else if (line.text != "ready" && line.text != "joined") {
        figures.problems.push_back("driver " + std::to_string(line.driver) + " said '" + line.text +
                                   "'");
      }
    }
    const Clock::time_point now = Clock::now();
    if (now - last_sample >= kSampleEvery) {
      watch.sample();
      last_sample = now;
    }
    // All through the phase: when the joining is slow, the first games may end before the last
    // pair has joined.
    if (went && watch.census_due()) {
      watch.census();
    }
    // Two limits: 30 s for all drivers to become ready, then the phase's own allowance counted
    // from "go".
    if ((!went && now > start_limit) || (went && now - go_time > allowed)) {
      figures.problems.push_back(went ? "the drivers did not finish in time"
                                      : "the drivers did not start");
      fleet.kill_all();
      break;
    }
  }
  const Clock::time_point end_time = Clock::now();
  // reap() stands first so that it runs even when there are problems already; its own message is
  // added only when nothing else explains the failure.
  if (!fleet.reap() && figures.problems.empty()) {
    figures.problems.push_back("a driver process failed");
  }
  figures.phase_seconds = std::chrono::duration<double>(end_time - go_time).count();
  for (std::size_t index = 0; index < reports.size(); ++index) {
    if (!reports[index]) {
      figures.problems.push_back("driver " + std::to_string(index) + " gave no report");
      continue;
    }
    const DriverReport& report = *reports[index];
    figures.totals.merge(report);
    if (report.elapsed_seconds > 0) {
      // Processor time over wall time: 0.9 means that driver kept a core busy for nine tenths of
      // its run. The highest share is kept, since an average would hide one overloaded driver.
      figures.busiest_driver_share =
          std::max(figures.busiest_driver_share, report.cpu_seconds / report.elapsed_seconds);
    }
  }
  // Has to follow the merging above, as it counts messages in the totals.
  watch.count_window_messages();
  const TcpTroubles troubles_after = tcp_troubles();
  figures.tcp_troubles = {troubles_after.listen_overflows - troubles_before.listen_overflows,
                          troubles_after.syn_retransmits - troubles_before.syn_retransmits,
                          troubles_after.timeouts - troubles_before.timeouts};
  if (target) {
    // The last readings need the process alive, so they come before stop().
    figures.cpu_seconds = processor_seconds(target->pid()) - cpu_at_go;
    watch.sample();
    figures.exit_status = target->stop();
    figures.refusals = target->refusals();
    if (target->troubles() > 0) {
      figures.problems.push_back("it logged " + std::to_string(target->troubles()) +
                                 " lines of trouble, the first: " + target->first_trouble());
    }
    if (figures.exit_status != 0) {
      figures.problems.push_back("it ended with status " + std::to_string(figures.exit_status) +
                                 ":\n" + target->last_lines());
    }
  }
  const DriverReport& totals = figures.totals;
  if (totals.failed > 0) {
    figures.problems.push_back(std::to_string(totals.failed) +
                               " failed, the first: " + totals.first_failure);
  }
  // Only the games count expected bytes per pair up front. The totals hold just the reports
  // received, so a missing driver shows as its own problem and not here.
  if (totals.bytes_checked != totals.bytes_expected && plan.mode == DriverMode::kGames) {
    figures.problems.push_back(std::to_string(totals.bytes_checked) + " bytes checked of " +
                               std::to_string(totals.bytes_expected));
  }
  return figures;
}

}  // namespace vesk::meet_load
