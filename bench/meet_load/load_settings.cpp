/*
 * Turns the command line into a LoadSettings, or into a message when there is nothing to run.
 * Arguments are read from left to right in name and value pairs, starting from the defaults, and
 * each value is checked by a small parser before it is stored, so the first bad one ends the
 * parse. "--help" and "--" stand alone, without a value. The caller tells the outcomes apart by
 * whether settings is present, and help from an error by how the message begins.
 */
#include "bench/meet_load/load_settings.h"

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace vesk::meet_load {
namespace {

// Must go on beginning with "Usage:", by which main knows help from an error and picks stdout and
// exit status 0. The defaults and ranges are not derived from the code, so a changed default in
// LoadSettings must be changed here as well.
constexpr const char* kUsage =
    "Usage: meet_load [OPTION]... [-- SERVICE_OPTION...]\n"
    "Plays whole games at a line's pace between many pairs through veskaron-meet, every byte\n"
    "checked, beside the same games over direct loopback connections and through a minimal\n"
    "relay in the same run, and prints each figure against the relay's.\n"
    "\n"
    "  --sizes LIST             pairs at once, comma-separated; 'max' is the most the\n"
    "                           open-file limit allows (default 1000,5000,max)\n"
    "  --way tcp|websocket|both how the pairs reach the service (default both)\n"
    "  --shots N                shots a side in a game (default 60)\n"
    "  --bits-per-second N      the line's pace (default 300)\n"
    "  --pairs-per-driver N     pairs one driver process plays (default 1000)\n"
    "  --meeting-drivers N      driver processes of the joining phase, 0 skips it (default 8)\n"
    "  --meetings-in-flight N   meetings each of them keeps going (default 32)\n"
    "  --meeting-seconds S      how long the joining phase lasts (default 3)\n"
    "  --idle N                 waiting answerers whose memory is measured, 0 skips it\n"
    "                           (default 1000)\n"
    "  --service PATH           the veskaron-meet to measure (default the one built beside)\n"
    "  --relay PATH             the minimal relay (default the one built beside)\n"
    "  --help                   show this and exit\n"
    "\n"
    "Options after '--' go to the service after the benchmark's own (which raise its limits),\n"
    "so they win. Exit status 1 if any pair failed or any byte arrived wrong.\n";

// Accepts decimal digits only, with an optional minus, and the bounds are inclusive. The number
// must reach the end of the text, so "12x" is refused, and so are " 12", "+12" and a number too
// large for long.
std::optional<long> whole_number(std::string_view text, long lowest, long highest) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest ||
      value > highest) {
    return std::nullopt;
  }
  return value;
}

// "1000,5000,max" gives 1000, 5000 and kLargestSize. Order and repeats are kept, and each entry
// becomes a phase of its own. One bad item, such as the empty one in "1000,,max", refuses the
// whole list.
std::optional<std::vector<int>> size_list(std::string_view text) {
  std::vector<int> sizes;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    if (item == "max") {
      sizes.push_back(kLargestSize);
    } else if (const auto size = whole_number(item, 1, 1'000'000)) {
      // The lower bound of 1 matters: kLargestSize is 0, so a typed 0 would otherwise be taken for
      // "max".
      sizes.push_back(static_cast<int>(*size));
    } else {
      return std::nullopt;
    }
    // Without a further comma the rest becomes empty, which ends the loop.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  if (sizes.empty()) {
    return std::nullopt;
  }
  return sizes;
}

// Leaves the settings empty, which marks the failure. The message has no final newline; main adds
// it for errors.
ParsedSettings wrong(const std::string& why) {
  return {std::nullopt, "meet_load: " + why + "\nTry 'meet_load --help'."};
}

}  // namespace

const char* way_name(Way way) {
  return way == Way::kTcp ? "tcp" : "websocket";
}

ParsedSettings parse_load_settings(const std::vector<std::string>& arguments) {
  LoadSettings settings;
  // Both paths are fixed when the program is built and hold unless --service or --relay replaces
  // them.
  settings.service = VESK_MEET_PROGRAM;
  settings.relay = VESK_MEET_LOAD_RELAY;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& name = arguments[index];
    // Returns at once, so nothing after --help is checked, though a mistake before it is reported
    // first.
    if (name == "--help") {
      return {std::nullopt, kUsage};
    }
    if (name == "--") {
      // Takes the rest untouched and unchecked. This comes before the test for a missing value, so
      // a final "--" is allowed and gives an empty list.
      settings.service_options.assign(arguments.begin() + static_cast<long>(index) + 1,
                                      arguments.end());
      break;
    }
    // Must come before the value is read, which would otherwise run past the end. rfind from
    // position 0 only tests whether the word starts with "--".
    if (index + 1 == arguments.size()) {
      return wrong(name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown '" + name + "'");
    }
    // Steps over the value here, and the loop's own increment then reaches the next name. The
    // value is taken as it stands, even if it begins with "--".
    const std::string& value = arguments[++index];
    // Writes the target only when the value is in range. Every upper bound passed below must fit
    // an int, since the result is narrowed from long.
    const auto number = [&](long lowest, long highest, int& target) {
      const auto read = whole_number(value, lowest, highest);
      if (read) {
        target = static_cast<int>(*read);
      }
      return read.has_value();
    };
    bool good = true;
    if (name == "--sizes") {
      const auto sizes = size_list(value);
      good = sizes.has_value();
      if (good) {
        // Replaces the list instead of adding to it, so a repeated --sizes leaves only the last
        // one.
        settings.sizes = *sizes;
      }
    } else if (name == "--way") {
      if (value == "tcp") {
        settings.ways = {Way::kTcp};
      } else if (value == "websocket") {
        settings.ways = {Way::kWebSocket};
      } else if (value == "both") {
        // The order here is the order in which the services are run and in which their columns are
        // printed.
        settings.ways = {Way::kTcp, Way::kWebSocket};
      } else {
        good = false;
      }
    } else if (name == "--shots") {
      good = number(1, 10'000, settings.shots);
    } else if (name == "--bits-per-second") {
      good = number(10, 100'000'000, settings.bits_per_second);
    } else if (name == "--pairs-per-driver") {
      good = number(1, 100'000, settings.pairs_per_driver);
    } else if (name == "--meeting-drivers") {
      good = number(0, 256, settings.meeting_drivers);
    } else if (name == "--meetings-in-flight") {
      good = number(1, 10'000, settings.meetings_in_flight);
    } else if (name == "--meeting-seconds") {
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // The end must be the text's own end, so "3s" is refused. NaN fails the comparisons and
      // infinity is above 3600, so neither gets through.
      good = !value.empty() && *end == '\0' && seconds >= 0.1 && seconds <= 3600;
      if (good) {
        settings.meeting_seconds = seconds;
      }
    } else if (name == "--idle") {
      good = number(0, 100'000, settings.idle);
    } else if (name == "--service") {
      // Any text is accepted here; whether the file can be run is tested before the first phase.
      settings.service = value;
    } else if (name == "--relay") {
      settings.relay = value;
    } else {
      return wrong("unknown option '" + name + "'");
    }
    // The one place where a known option with a bad value is reported, for example "--shots does
    // not take '0'".
    if (!good) {
      std::string why = name;
      why.append(" does not take '").append(value).append("'");
      return wrong(why);
    }
  }
  return {settings, ""};
}

}  // namespace vesk::meet_load
