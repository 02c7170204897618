#include "bench/meet_load/process_readings.h"

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace vesk::meet_load {

MemoryReading read_memory(pid_t pid) {
  MemoryReading reading;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const auto field = [&line](const char* name, long& target) {
    const std::string prefix = std::string(name) + ":";
    if (line.rfind(prefix, 0) == 0) {
      target = std::stol(line.substr(prefix.size()));
    }
  };
  while (std::getline(status, line)) {
    field("VmRSS", reading.resident_kib);
    field("VmHWM", reading.peak_resident_kib);
    field("RssAnon", reading.anonymous_kib);
  }
  return reading;
}

double processor_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold blanks: the fields are counted after its end.
  const std::size_t after_name = text.rfind(')');
  if (after_name == std::string::npos) {
    return -1;
  }
  std::istringstream fields(text.substr(after_name + 2));
  std::string field;
  double ticks = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index == 14 || index == 15) {
      ticks += std::stod(field);
    }
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::string load_averages() {
  std::ifstream file("/proc/loadavg");
  std::string one;
  std::string five;
  std::string fifteen;
  file >> one >> five >> fifteen;
  std::string text = one + " " + five + " " + fifteen;
  // The share of the last 10 s in which some runnable task waited for a processor.
  std::ifstream pressure("/proc/pressure/cpu");
  std::string word;
  while (pressure >> word) {
    if (word.rfind("avg10=", 0) == 0) {
      text += ", CPU pressure " + word.substr(6) + " %";
      break;
    }
  }
  return text;
}

TcpTroubles tcp_troubles() {
  TcpTroubles troubles;
  std::ifstream file("/proc/net/netstat");
  std::string names;
  std::string values;
  while (std::getline(file, names) && std::getline(file, values)) {
    if (names.rfind("TcpExt:", 0) != 0) {
      continue;
    }
    std::istringstream name_words(names);
    std::istringstream value_words(values);
    std::string name;
    std::string value;
    while (name_words >> name && value_words >> value) {
      if (name == "ListenOverflows") {
        troubles.listen_overflows = std::stol(value);
      } else if (name == "TCPSynRetrans") {
        troubles.syn_retransmits = std::stol(value);
      } else if (name == "TCPTimeouts") {
        troubles.timeouts = std::stol(value);
      }
    }
  }
  return troubles;
}

long raise_open_file_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return 1024;
  }
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  return static_cast<long>(limit.rlim_cur);
}

}  // namespace vesk::meet_load
