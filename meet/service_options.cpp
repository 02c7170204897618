/*
 * Turns the command line into ServiceOptions and words the help text. parse_service_options lets
 * getopt_long walk a private copy of the arguments, checks each value as it comes and returns at
 * the first mistake, so that a caller gets either complete options or a message with the action to
 * take. The defaults shown by usage_text come from the same Limits type that parsing starts from.
 * getopt_long keeps its position in global variables, so two parses must not run at the same time.
 */
#include "meet/service_options.h"

#include <getopt.h>

#include <boost/asio/ip/address.hpp>
#include <boost/system/error_code.hpp>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

#ifndef VESK_VERSION
// Used when the build does not define a version, so that --version still has something to print.
#define VESK_VERSION "unknown"
#endif

namespace vesk::meet {
namespace {

// The codes from 1000 up lie beyond any character, so none can be mistaken for the ':' or '?' that
// getopt_long returns for errors. 'h' and 'V' are mere codes too: the short option string names no
// letters, so -h is not accepted as --help.
enum OptionCode : int {
  kHelpCode = 'h',
  kVersionCode = 'V',
  kPortCode = 1000,
  kBindCode,
  kWebCode,
  kTrustProxyCode,
  kMaxConnectionsCode,
  kMaxPerAddressCode,
  kMaxWaitingCode,
  kMaxRequestBytesCode,
  kMaxMessageBytesCode,
  kRelayRateCode,
  kRequestTimeoutCode,
  kMaxWaitCode,
  kLingerCode,
  kScanFreeCode,
  kScanLimitCode,
  kScanDelayCode,
  kScanWindowCode,
  kScanLockoutCode,
};

// 24 * 60 * 60 * 1000. Being 64 bits wide, it also keeps products such as 7 * kDayMs in 64 bits.
constexpr std::int64_t kDayMs = 86'400'000;

// Accepts decimal digits with an optional minus sign; from_chars takes no leading blank or plus
// sign. Range limits are left to the caller.
std::optional<std::int64_t> whole_number(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be reached, or "12x" would pass as 12. A value too large for 64 bits sets the
  // error and is refused as well.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// Takes numeric addresses only: make_address looks up no host names, so "localhost" is refused.
bool is_address(const std::string& text) {
  boost::system::error_code error;
  boost::asio::ip::make_address(text, error);
  return !error;
}

// The options are left at their defaults here, so nothing read before the mistake reaches the
// caller.
ParsedOptions wrong(const std::string& message) {
  return ParsedOptions{
      OptionsAction::kError, {}, "veskaron-meet: " + message + "\nTry 'veskaron-meet --help'."};
}

}  // namespace

std::string usage_text() {
  // Default-constructed, so the numbers printed below follow the limits in force when no option is
  // given.
  const Limits defaults;
  const auto number = [](auto value) { return std::to_string(value); };
  return "Usage: veskaron-meet [OPTION]...\n"
         "Joins two players' connections by a six-digit number and relays their bytes.\n"
         "Programs connect over TCP, browsers over WebSocket, on the same port.\n"
         "\n"
         "  --port N                 the TCP port, 0 for any free one (default " +
         number(kDefaultMeetingPort) +
         ")\n"
         "  --bind ADDR              listen on this address only (repeatable; default every\n"
         "                           address, IPv4 and IPv6)\n"
         "  --web DIR                also serve the files in DIR over HTTP\n"
         "  --trust-proxy ADDR       a reverse proxy at ADDR names the client in its\n"
         "                           X-Forwarded-For header (repeatable)\n"
         "  --max-connections N      connections at once (default " +
         number(defaults.max_connections) +
         ")\n"
         "  --max-per-address N      connections at once from one address (default " +
         number(defaults.max_connections_per_address) +
         ")\n"
         "  --max-waiting N          answerers waiting for a call (default " +
         number(defaults.max_waiting) +
         ")\n"
         "  --max-request-bytes N    longest request line or first message (default " +
         number(defaults.max_request_bytes) +
         ")\n"
         "  --max-message-bytes N    longest WebSocket message in a call (default " +
         number(defaults.max_message_bytes) +
         ")\n"
         "  --relay-bytes-per-second N  bytes relayed per connection and second (default " +
         number(defaults.relay_bytes_per_second) +
         ")\n"
         "  --request-timeout-ms N   time to complete a request (default " +
         number(defaults.request_timeout_ms) +
         ")\n"
         "  --max-wait-ms N          longest wait of an answerer (default " +
         number(defaults.max_wait_ms) +
         ")\n"
         "  --linger-ms N            time a closing connection may still send (default " +
         number(defaults.linger_ms) +
         ")\n"
         "  --scan-free N            unknown numbers per address answered at once (default " +
         number(defaults.scan.free_unknown) +
         ")\n"
         "  --scan-limit N           unknown numbers per address before a lock-out (default " +
         number(defaults.scan.limit_unknown) +
         ")\n"
         "  --scan-delay-ms N        added delay per further unknown number (default " +
         number(defaults.scan.delay_step_ms) +
         ")\n"
         "  --scan-window-ms N       the time over which unknown numbers count (default " +
         number(defaults.scan.window_ms) +
         ")\n"
         "  --scan-lockout-ms N      how long a scanning address may not call (default " +
         number(defaults.scan.lockout_ms) +
         ")\n"
         "  --help                   show this and exit\n"
         "  --version                show the version and exit\n"
         "\n"
         "Runs in the foreground and logs one line per event to standard error;\n"
         "SIGTERM or SIGINT closes every call and ends it.\n";
}

// Options may come in any order. A repeated number or folder replaces the earlier one, while
// --bind and --trust-proxy add to their lists.
ParsedOptions parse_service_options(const std::vector<std::string>& arguments) {
  // getopt_long also accepts an unambiguous beginning of a name, so adding an option can make a
  // shortened form that used to work ambiguous. The entry of zeros at the end marks where the
  // table stops and must stay last.
  static constexpr option kLongOptions[] = {
      {"help", no_argument, nullptr, kHelpCode},
      {"version", no_argument, nullptr, kVersionCode},
      {"port", required_argument, nullptr, kPortCode},
      {"bind", required_argument, nullptr, kBindCode},
      {"web", required_argument, nullptr, kWebCode},
      {"trust-proxy", required_argument, nullptr, kTrustProxyCode},
      {"max-connections", required_argument, nullptr, kMaxConnectionsCode},
      {"max-per-address", required_argument, nullptr, kMaxPerAddressCode},
      {"max-waiting", required_argument, nullptr, kMaxWaitingCode},
      {"max-request-bytes", required_argument, nullptr, kMaxRequestBytesCode},
      {"max-message-bytes", required_argument, nullptr, kMaxMessageBytesCode},
      {"relay-bytes-per-second", required_argument, nullptr, kRelayRateCode},
      {"request-timeout-ms", required_argument, nullptr, kRequestTimeoutCode},
      {"max-wait-ms", required_argument, nullptr, kMaxWaitCode},
      {"linger-ms", required_argument, nullptr, kLingerCode},
      {"scan-free", required_argument, nullptr, kScanFreeCode},
      {"scan-limit", required_argument, nullptr, kScanLimitCode},
      {"scan-delay-ms", required_argument, nullptr, kScanDelayCode},
      {"scan-window-ms", required_argument, nullptr, kScanWindowCode},
      {"scan-lockout-ms", required_argument, nullptr, kScanLockoutCode},
      {nullptr, 0, nullptr, 0}};

  // getopt_long wants pointers to writable characters, which the constant arguments cannot give.
  // It skips the first entry as the program's name, so one is put in front. The copies must all be
  // in place before their pointers are taken, because a later insertion could move the strings.
  std::vector<std::string> copies = arguments;
  copies.insert(copies.begin(), "veskaron-meet");
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& argument : copies) {
    argv.push_back(argument.data());
  }
  // The closing null is the usual end of an argument vector; it is left out of the count below.
  argv.push_back(nullptr);

  ParsedOptions parsed;
  ServiceOptions& options = parsed.options;
  Limits& limits = options.limits;
  const int count = static_cast<int>(argv.size() - 1);
  // Keeps getopt_long from printing its own messages, since errors are returned to the caller as
  // text.
  opterr = 0;
  optind = 0;  // glibc: start afresh
  for (;;) {
    // The '+' stops at the first argument that is not an option instead of reordering the vector.
    // The ':' makes a missing value come back as ':' rather than as '?', so that the two mistakes
    // can be worded differently.
    const int code = getopt_long(count, argv.data(), "+:", kLongOptions, nullptr);
    if (code == -1) {
      break;
    }
    // optarg is null for options without a value, and a string must not be built from null.
    const std::string value = optarg != nullptr ? optarg : "";
    // optind already points past what was just read, so the entry before it is the one an error
    // message should quote.
    const std::string given = optind > 0 && optind <= count ? argv[optind - 1] : "";
    std::optional<std::string> error;
    // Stores the value only if it is a whole number within both bounds, which are themselves
    // allowed. Otherwise it sets the error and leaves the target alone: "--port 65536" is refused
    // and 65535 is taken.
    const auto number = [&](const char* name, std::int64_t lowest, std::int64_t highest,
                            auto& target) {
      const std::optional<std::int64_t> read = whole_number(value);
      if (!read || *read < lowest || *read > highest) {
        error = std::string("--") + name + " needs a whole number from " + std::to_string(lowest) +
                " to " + std::to_string(highest) + ", not '" + value + "'";
        return;
      }
      // The cast follows the range check, so a new option needs a highest value that its target's
      // type can hold.
      target = static_cast<std::remove_reference_t<decltype(target)>>(*read);
    };
    switch (code) {
      case kHelpCode:
        // Returns at once, so later arguments are not looked at, while a mistake before --help is
        // still reported first.
        return ParsedOptions{OptionsAction::kHelp, {}, usage_text()};
      case kVersionCode:
        return ParsedOptions{
            OptionsAction::kVersion, {}, std::string("veskaron-meet ") + VESK_VERSION + "\n"};
      case kPortCode:
        number("port", 0, 65535, options.port);
        break;
      case kBindCode:
        if (!is_address(value)) {
          error = "--bind needs an IPv4 or IPv6 address, not '" + value + "'";
        }
        // A wrong address is added too, but the error check after the switch returns before the
        // list can be used.
        options.bind_addresses.push_back(value);
        break;
      case kWebCode:
        // An empty folder means that no files are served, so "--web=" is refused rather than
        // quietly turning the option off.
        if (value.empty()) {
          error = "--web needs a folder";
        }
        options.web_folder = value;
        break;
      case kTrustProxyCode:
        if (!is_address(value)) {
          error = "--trust-proxy needs an IPv4 or IPv6 address, not '" + value + "'";
        }
        options.trusted_proxies.push_back(value);
        break;
      case kMaxConnectionsCode:
        number("max-connections", 1, 1'000'000, limits.max_connections);
        break;
      case kMaxPerAddressCode:
        number("max-per-address", 1, 1'000'000, limits.max_connections_per_address);
        break;
      case kMaxWaitingCode:
        // Far below the million numbers, so that a free one is always found at once.
        number("max-waiting", 1, 100'000, limits.max_waiting);
        break;
      case kMaxRequestBytesCode:
        number("max-request-bytes", 16, 4096, limits.max_request_bytes);
        break;
      case kMaxMessageBytesCode:
        number("max-message-bytes", 16, 1'048'576, limits.max_message_bytes);
        break;
      case kRelayRateCode:
        number("relay-bytes-per-second", 30, 100'000'000, limits.relay_bytes_per_second);
        break;
      case kRequestTimeoutCode:
        number("request-timeout-ms", 1, kDayMs, limits.request_timeout_ms);
        break;
      case kMaxWaitCode:
        number("max-wait-ms", 1, 7 * kDayMs, limits.max_wait_ms);
        break;
      case kLingerCode:
        // Zero is allowed here, as it is for the scan delay and the lock-out, whereas the other
        // times must be at least 1.
        number("linger-ms", 0, 60'000, limits.linger_ms);
        break;
      case kScanFreeCode:
        number("scan-free", 0, 1'000'000, limits.scan.free_unknown);
        break;
      case kScanLimitCode:
        number("scan-limit", 1, 1'000'000, limits.scan.limit_unknown);
        break;
      case kScanDelayCode:
        number("scan-delay-ms", 0, 60'000, limits.scan.delay_step_ms);
        break;
      case kScanWindowCode:
        number("scan-window-ms", 1, kDayMs, limits.scan.window_ms);
        break;
      case kScanLockoutCode:
        number("scan-lockout-ms", 0, kDayMs, limits.scan.lockout_ms);
        break;
      case ':':
        error = given + " needs a value";
        break;
      default:
        error = optopt != 0 ? "'" + given + "' takes no value" : "unknown option '" + given + "'";
        break;
    }
    if (error) {
      return wrong(*error);
    }
  }
  // Parsing stopped at the first argument that is no option, so anything left over is a mistake:
  // in "--port 7000 extra" it is "extra".
  if (optind < static_cast<int>(argv.size() - 1)) {
    return wrong(std::string("unexpected argument '") + argv[optind] + "'");
  }
  // Waits until all options are read, so their order does not matter. The free count must stay
  // below the limit: --scan-free 10 with --scan-limit 5 becomes 4, and a limit of 1 leaves 0.
  if (limits.scan.free_unknown >= limits.scan.limit_unknown) {
    limits.scan.free_unknown = limits.scan.limit_unknown - 1;
  }
  return parsed;
}

}  // namespace vesk::meet
