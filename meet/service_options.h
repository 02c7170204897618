#pragma once
// The command line of veskaron-meet.

#include <string>
#include <vector>

#include "meet/limits.h"

namespace vesk::meet {

inline constexpr int kDefaultMeetingPort = 6401;

struct ServiceOptions {
  // 0 takes any free port (the log names it).
  int port = kDefaultMeetingPort;
  // Addresses to listen on; empty is every address, IPv4 and IPv6.
  std::vector<std::string> bind_addresses;
  // The folder whose files are served over HTTP; empty serves none.
  std::string web_folder;
  // Reverse proxies whose X-Forwarded-For header names the client.
  std::vector<std::string> trusted_proxies;
  Limits limits;
};

enum class OptionsAction { kRun, kHelp, kVersion, kError };

struct ParsedOptions {
  OptionsAction action = OptionsAction::kRun;
  ServiceOptions options;
  // What --help or --version prints, or why the command line is wrong.
  std::string message;
};

ParsedOptions parse_service_options(const std::vector<std::string>& arguments);

std::string usage_text();

}  // namespace vesk::meet
