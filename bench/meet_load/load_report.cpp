/*
 * Works out the printed figures from finished phases and lays them out as text tables. For the
 * size and joining tables, a Measure takes one number from a phase, Columns applies it to the
 * phases in a fixed order, and Table prints the row. A number that cannot be had is an empty
 * Figure, which passes through ratio and ends as "-" in its cell, so the printers need no special
 * case for a phase without a target or samples. Names and figures are matched by position alone,
 * so headings and Columns::of must keep the same order.
 */
#include "bench/meet_load/load_report.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "bench/meet_load/socket_census.h"

namespace vesk::meet_load {
namespace {

using Figure = std::optional<double>;
using Measure = std::function<Figure(const PhaseFigures&)>;

constexpr int kLabelWidth = 46;
constexpr int kColumnWidth = 11;

// Writes the heading line when constructed and one line per call of row, so the object must be
// made after the section's title is printed. It keeps no rows, and the stream stays the caller's
// to close.
class Table {
 public:
  // The last `ratios` columns are ratios, shown with two decimals whatever the row's.
  Table(std::FILE* out, const std::vector<std::string>& columns, std::size_t ratios)
      : out_(out), first_ratio_(columns.size() - ratios) {
    std::fprintf(out_, "  %-*s", kLabelWidth, "");
    for (const std::string& column : columns) {
      std::fprintf(out_, "%*s", kColumnWidth, column.c_str());
    }
    std::fprintf(out_, "\n");
  }

  void row(const std::string& label, const std::vector<Figure>& figures, int decimals) {
    std::fprintf(out_, "  %-*s", kLabelWidth, label.c_str());
    for (std::size_t column = 0; column < figures.size(); ++column) {
      const Figure& figure = figures[column];
      // An empty figure and one that is infinite or not a number both become "-", which still
      // fills the column's width and keeps later figures under their headings.
      if (figure && std::isfinite(*figure)) {
        std::fprintf(out_, "%*.*f", kColumnWidth, column >= first_ratio_ ? 2 : decimals, *figure);
      } else {
        std::fprintf(out_, "%*s", kColumnWidth, "-");
      }
    }
    std::fprintf(out_, "\n");
  }

 private:
  std::FILE* out_;
  std::size_t first_ratio_;
};

// Empty if either side is missing or the bottom is zero, so a ratio to a relay without a figure
// shows as "-" instead of infinity.
Figure ratio(Figure top, Figure bottom) {
  if (!top || !bottom || *bottom == 0) {
    return std::nullopt;
  }
  return *top / *bottom;
}

// Growth over the idle target, shared out among the pairs: from 30000 KiB at start to 80000 KiB
// with 5000 pairs gives 10 KiB. A negative reading counts as missing, and a phase planned with 0
// pairs has no figure. The result itself may be negative if the target shrank.
Figure per_pair_kib(long kib, long start_kib, const PhaseFigures& figures) {
  if (!figures.has_target || kib < 0 || start_kib < 0 || figures.plan.pairs == 0) {
    return std::nullopt;
  }
  return static_cast<double>(kib - start_kib) / figures.plan.pairs;
}

Figure rss_per_pair(const PhaseFigures& figures) {
  return per_pair_kib(figures.peak_resident_kib, figures.at_start.resident_kib, figures);
}

// The same growth counted in anonymous memory only.
Figure heap_per_pair(const PhaseFigures& figures) {
  return per_pair_kib(figures.peak_anonymous_kib, figures.at_start.anonymous_kib, figures);
}

// Adds a fixed slab cost for each socket to the bytes in the buffers, both from the census with
// the most sockets. For example, 2000 sockets at 2048 slab bytes with empty buffers and 1000 pairs
// make 4 KiB a pair. Nothing is subtracted for the start, unlike the resident figure.
Figure kernel_per_pair(const PhaseFigures& figures) {
  if (!figures.has_target || figures.plan.pairs == 0) {
    return std::nullopt;
  }
  const double bytes =
      static_cast<double>(figures.sockets.sockets) * static_cast<double>(slab_bytes_per_socket()) +
      static_cast<double>(figures.sockets.buffer_bytes);
  return bytes / 1024.0 / figures.plan.pairs;
}

// The sum needs both parts; with one missing it is empty, since the other alone would pass for the
// total.
Figure rss_and_kernel_per_pair(const PhaseFigures& figures) {
  const Figure rss = rss_per_pair(figures);
  const Figure kernel = kernel_per_pair(figures);
  if (!rss || !kernel) {
    return std::nullopt;
  }
  return *rss + *kernel;
}

// The whole resident size, with what the target held before any driver connected, which the
// per-pair figures leave out.
Figure peak_rss_mib(const PhaseFigures& figures) {
  if (!figures.has_target) {
    return std::nullopt;
  }
  return static_cast<double>(figures.peak_resident_kib) / 1024.0;
}

// CPU time over wall time as a percentage of one core, so a target that uses several cores can
// pass 100: 3 CPU seconds in 2 seconds are 150.
Figure cpu_share_all(const PhaseFigures& figures) {
  if (!figures.has_target || figures.phase_seconds <= 0) {
    return std::nullopt;
  }
  return 100.0 * figures.cpu_seconds / figures.phase_seconds;
}

// Covers only the stretch in which every pair plays, leaving out set-up and the tail. That stretch
// can be empty, and then there is no figure; print_size says why beneath its table.
Figure cpu_share_playing(const PhaseFigures& figures) {
  if (!figures.has_target || figures.window_seconds <= 0) {
    return std::nullopt;
  }
  return 100.0 * figures.window_cpu_seconds / figures.window_seconds;
}

// CPU and messages both come from the same window, so they can be divided: 0.5 CPU seconds over
// 100000 messages are 5 us each.
Figure cpu_per_message_us(const PhaseFigures& figures) {
  if (!figures.has_target || figures.window_messages == 0) {
    return std::nullopt;
  }
  return 1e6 * figures.window_cpu_seconds / static_cast<double>(figures.window_messages);
}

// Builds a measure for one percentile; `fraction` runs from 0 to 1, so 0.99 is p99. It is captured
// by value because the returned function outlives this call. Without samples there is no
// percentile to ask for.
Measure round_trip(double fraction) {
  return [fraction](const PhaseFigures& figures) -> Figure {
    if (figures.totals.round_trips.count() == 0) {
      return std::nullopt;
    }
    return figures.totals.round_trips.percentile_ms(fraction);
  };
}

// The mean over the games that were timed, not over the planned pairs, so games without a time do
// not pull it down.
Figure game_seconds(const PhaseFigures& figures) {
  if (figures.totals.games_timed == 0) {
    return std::nullopt;
  }
  return figures.totals.game_seconds_sum / figures.totals.games_timed;
}

// Needs no target, so the direct floor's column gets a figure too.
Figure busiest_driver(const PhaseFigures& figures) {
  return 100.0 * figures.busiest_driver_share;
}

// Divides by the drivers' own elapsed time from their report, not by phase_seconds.
Figure meetings_per_second(const PhaseFigures& figures) {
  if (figures.totals.elapsed_seconds <= 0) {
    return std::nullopt;
  }
  return figures.totals.finished / figures.totals.elapsed_seconds;
}

// Charges the CPU of the whole phase to the meetings that finished, so work on unfinished ones
// raises the figure.
Figure cpu_per_meeting_us(const PhaseFigures& figures) {
  if (!figures.has_target || figures.totals.finished == 0) {
    return std::nullopt;
  }
  return 1e6 * figures.cpu_seconds / figures.totals.finished;
}

// A game that did not end, for whatever reason, failed.
Figure failed(const PhaseFigures& figures) {
  // Pairs that never reported anything are counted here too: 1000 planned and 990 finished make 10
  // failed.
  if (figures.plan.mode == DriverMode::kGames) {
    return static_cast<double>(figures.plan.pairs - figures.totals.finished);
  }
  // Other modes rely on the drivers' own count. The joining phase is planned with 0 pairs, so the
  // subtraction above would go below zero there.
  return static_cast<double>(figures.totals.failed);
}

// The services' columns, then the relay's, then those of `others`, then each service's ratio
// to the relay.
struct Columns {
  // The services and the relay are held by reference and the others by pointer, so the results
  // must outlive this object. A measure therefore sees the original objects and can tell a phase
  // by its address, as the "added" rows of print_size do.
  const std::vector<PhaseFigures>& services;
  const PhaseFigures& relay;
  std::vector<const PhaseFigures*> others;

  // With two services and one other phase this gives six figures: two services, the relay, the
  // other and two ratios. The measure is called again for the ratios, so it must give the same
  // answer each time.
  std::vector<Figure> of(const Measure& measure, bool ratios) const {
    std::vector<Figure> figures;
    for (const PhaseFigures& service : services) {
      figures.push_back(measure(service));
    }
    figures.push_back(measure(relay));
    for (const PhaseFigures* other : others) {
      figures.push_back(measure(*other));
    }
    for (const PhaseFigures& service : services) {
      // Without ratios the cells are still filled, with empty figures, so each row is as long as
      // the headings.
      figures.push_back(ratios ? ratio(measure(service), measure(relay)) : std::nullopt);
    }
    return figures;
  }
};

// Must follow the order of Columns::of, and expects the results' services in the order of
// settings.ways.
std::vector<std::string> headings(const LoadSettings& settings,
                                  const std::vector<std::string>& others) {
  std::vector<std::string> names;
  for (const Way way : settings.ways) {
    names.emplace_back(way_name(way));
  }
  names.emplace_back("relay");
  names.insert(names.end(), others.begin(), others.end());
  for (const Way way : settings.ways) {
    // "ws" is used here because "websocket/relay" has 15 characters and would overrun the 11 of a
    // column.
    names.push_back(std::string(way == Way::kTcp ? "tcp" : "ws") + "/relay");
  }
  return names;
}

// 12345 as "12 345".
std::string grouped(long number) {
  const std::string digits = std::to_string(number);
  std::string text;
  for (std::size_t index = 0; index < digits.size(); ++index) {
    // A space goes in wherever the digits left are a multiple of three. For 12345 that is at index
    // 2, with 3 digits left; index 0 is skipped so that 123 gets no leading space.
    if (index > 0 && (digits.size() - index) % 3 == 0) {
      text += ' ';
    }
    text += digits[index];
  }
  return text;
}

}  // namespace

void print_size(std::FILE* out, const SizeResults& results, const LoadSettings& settings) {
  std::fprintf(out,
               "\n== %s pairs at once (%d driver processes), %d shots a side at %d bit/s; "
               "load before: %s\n",
               grouped(results.pairs).c_str(), results.relay.plan.drivers, settings.shots,
               settings.bits_per_second, results.load_before.c_str());
  // One ratio column per way, which is what headings appends at its end.
  Table table(out, headings(settings, {"direct"}), settings.ways.size());
  const Columns columns{results.services, results.relay, {&results.direct}};
  table.row("peak RSS (MiB)", columns.of(peak_rss_mib, true), 1);
  table.row("RSS per pair (KiB)", columns.of(rss_per_pair, true), 2);
  table.row("  with the kernel's socket memory (KiB)", columns.of(rss_and_kernel_per_pair, true),
            2);
  table.row("  the kernel's socket memory alone (KiB)", columns.of(kernel_per_pair, true), 2);
  table.row("heap (anonymous) per joined pair (KiB)", columns.of(heap_per_pair, true), 2);
  table.row("CPU, the whole phase (% of a core)", columns.of(cpu_share_all, true), 1);
  table.row("CPU, every pair playing (% of a core)", columns.of(cpu_share_playing, true), 1);
  table.row("CPU per relayed message (us)", columns.of(cpu_per_message_us, true), 2);
  // What the service or relay adds over the direct floor at the same percentile: 12.5 ms through
  // it against 10 ms direct is 2.5 ms. It is a difference of two percentiles, not a percentile of
  // differences. The direct column, recognised by its address, shows "-" instead of a zero.
  const auto added = [&results](double fraction) {
    return [fraction, &results](const PhaseFigures& figures) -> Figure {
      const Figure through = round_trip(fraction)(figures);
      const Figure direct = round_trip(fraction)(results.direct);
      if (!through || !direct || &figures == &results.direct) {
        return std::nullopt;
      }
      return *through - *direct;
    };
  };
  table.row("shot round trip p50 (ms)", columns.of(round_trip(0.5), true), 3);
  table.row("shot round trip p99 (ms)", columns.of(round_trip(0.99), true), 3);
  table.row("shot round trip p99.9 (ms)", columns.of(round_trip(0.999), true), 3);
  table.row("  added to the direct floor's, p50 (ms)", columns.of(added(0.5), true), 3);
  table.row("  added, p99 (ms)", columns.of(added(0.99), true), 3);
  table.row("  added, p99.9 (ms)", columns.of(added(0.999), true), 3);
  table.row("a game's time, mean (s)", columns.of(game_seconds, true), 2);
  // Already a ratio, to the direct floor instead of the relay, so the ratio columns stay empty.
  // The direct column reads 1.000 when its games were timed.
  table.row("  against the direct floor's",
            columns.of(
                [&results](const PhaseFigures& figures) {
                  return ratio(game_seconds(figures), game_seconds(results.direct));
                },
                false),
            3);
  table.row("the busiest driver (% of a core)", columns.of(busiest_driver, false), 1);
  table.row("pairs failed", columns.of(failed, false), 0);
  std::uint64_t checked = 0;
  for (const PhaseFigures* phase : {&results.direct, &results.relay}) {
    checked += phase->totals.bytes_checked;
  }
  for (const PhaseFigures& service : results.services) {
    checked += service.totals.bytes_checked;
  }
  std::fprintf(out, "  bytes checked on arrival: %s; kernel memory counts %s per socket\n",
               grouped(static_cast<long>(checked)).c_str(), slab_caches_counted().c_str());
  std::vector<const PhaseFigures*> phases = {&results.relay};
  for (const PhaseFigures& service : results.services) {
    phases.push_back(&service);
  }
  // Explains the "-" in the row for every pair playing. Phases with problems are left out, as
  // print_problems gives their reasons, and so is the direct floor, which has no target to
  // measure.
  for (const PhaseFigures* phase : phases) {
    if (phase->problems.empty() && phase->window_seconds <= 0) {
      std::fprintf(out,
                   "  %s: the first game ended before the last pair joined, so no stretch had "
                   "every pair playing\n",
                   target_name(phase->plan.target));
    }
  }
}

void print_joining(std::FILE* out, const JoiningResults& results, const LoadSettings& settings) {
  std::fprintf(out,
               "\n== joining: %d driver processes, %d meetings in flight each, %.1f s; "
               "load before: %s\n",
               settings.meeting_drivers, settings.meetings_in_flight, settings.meeting_seconds,
               results.load_before.c_str());
  // There is no direct column here, so `others` is empty in both the headings and the columns; the
  // two must change together.
  Table table(out, headings(settings, {}), settings.ways.size());
  const Columns columns{results.services, results.relay, {}};
  table.row("meetings (relay: pairs) per second", columns.of(meetings_per_second, true), 0);
  table.row("CPU per meeting (us)", columns.of(cpu_per_meeting_us, true), 1);
  table.row("CPU (% of a core)", columns.of(cpu_share_all, true), 1);
  // In this mode the round-trip samples stand for whole meetings, so the same percentile measure
  // serves.
  table.row("a meeting's time p50 (ms)", columns.of(round_trip(0.5), true), 3);
  table.row("a meeting's time p99 (ms)", columns.of(round_trip(0.99), true), 3);
  table.row("the busiest driver (% of a core)", columns.of(busiest_driver, false), 1);
  table.row("meetings failed", columns.of(failed, false), 0);
}

void print_idle(std::FILE* out, const std::vector<PhaseFigures>& services,
                const LoadSettings& settings) {
  std::fprintf(out, "\n== %s answerers registered and waiting\n", grouped(settings.idle).c_str());
  std::vector<std::string> names;
  for (const Way way : settings.ways) {
    names.emplace_back(way_name(way));
  }
  // No relay and no ratios: the rows are filled by hand, one figure per service, in the order of
  // settings.ways.
  Table table(out, names, 0);
  std::vector<Figure> at_start;
  std::vector<Figure> resident;
  std::vector<Figure> heap;
  for (const PhaseFigures& service : services) {
    at_start.emplace_back(static_cast<double>(service.at_start.resident_kib) / 1024.0);
    // Uses the reading taken once the answerers were set up, not the peak; the divisor is the
    // number of answerers, which the plan carries as its pairs.
    resident.push_back(
        per_pair_kib(service.set_up_resident_kib, service.at_start.resident_kib, service));
    heap.push_back(
        per_pair_kib(service.set_up_anonymous_kib, service.at_start.anonymous_kib, service));
  }
  table.row("the service at start, resident (MiB)", at_start, 1);
  table.row("resident per waiting answerer (KiB)", resident, 2);
  table.row("heap (anonymous) per waiting answerer (KiB)", heap, 2);
}

// Writes one line per problem. The result tells the caller whether the phase may count as good.
bool print_problems(std::FILE* out, const std::string& name, const PhaseFigures& figures) {
  for (const std::string& problem : figures.problems) {
    std::fprintf(out, "meet_load: %s: %s\n", name.c_str(), problem.c_str());
  }
  return figures.problems.empty();
}

}  // namespace vesk::meet_load
