// veskaron-meet: the meeting service, in the foreground until SIGTERM or SIGINT.

#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "meet/event_log.h"
#include "meet/meeting_service.h"
#include "meet/service_options.h"
#include "meet/static_files.h"

namespace {

// Each connection is a descriptor: take all the system allows.
void raise_open_file_limit() {
  // Raises the soft limit to the hard one, which needs no privilege: 1024 of 4096 becomes 4096. If
  // either call fails, the old limit stays and the service runs on with it.
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

int run(int argc, char** argv) {
  using namespace vesk::meet;
  const ParsedOptions parsed =
      parse_service_options(std::vector<std::string>(argv + 1, argv + argc));
  // Exit status 0 is for help and version, 2 for options that cannot be used, 1 for a failure to
  // start.
  switch (parsed.action) {
    case OptionsAction::kHelp:
    case OptionsAction::kVersion:
      std::fputs(parsed.message.c_str(), stdout);
      return 0;
    case OptionsAction::kError:
      std::fprintf(stderr, "%s\n", parsed.message.c_str());
      return 2;
    case OptionsAction::kRun:
      break;
  }
  // Opened only to check it, the result being dropped, so that a bad folder ends the program
  // before any service exists.
  if (!parsed.options.web_folder.empty()) {
    std::string error;
    if (!StaticFiles::open(parsed.options.web_folder, error)) {
      std::fprintf(stderr, "veskaron-meet: --web: %s\n", error.c_str());
      return 2;
    }
  }
  // With the signal ignored, writing to a connection the client has closed gives an error instead
  // of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  raise_open_file_limit();

  boost::asio::io_context io_context(1);
  MeetingService service(io_context, parsed.options, standard_error_log());
  std::string error;
  if (!service.start(error)) {
    std::fprintf(stderr, "veskaron-meet: %s\n", error.c_str());
    return 1;
  }
  // This pending wait is itself work, so run() cannot return for lack of work before a signal
  // comes. The reference to service stays valid because run() returns before service goes out of
  // scope.
  boost::asio::signal_set signals(io_context, SIGINT, SIGTERM);
  signals.async_wait([&service](const boost::system::error_code& wait_error, int) {
    if (!wait_error) {
      service.stop();
    }
  });
  io_context.run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    // Out of memory or descriptors while starting; running, every error is a connection's.
    std::fprintf(stderr, "veskaron-meet: %s\n", failure.what());
    return 1;
  }
}
