#pragma once
// The meeting service veskaron-meet as a process of its own, for tests over real loopback
// sockets: started on a free port, its standard error read for the lines it logs, stopped by a
// signal.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vesk::testing {

class MeetingServiceProcess {
 public:
  // Runs the program built beside the tests with `arguments` and "--port 0" added, and waits
  // for the port it listens on.
  explicit MeetingServiceProcess(const std::vector<std::string>& arguments = {"--bind",
                                                                              "127.0.0.1"});
  MeetingServiceProcess(const MeetingServiceProcess&) = delete;
  MeetingServiceProcess& operator=(const MeetingServiceProcess&) = delete;
  ~MeetingServiceProcess();

  // The port it listens on; 0 when it did not start.
  int port() const { return port_; }
  // Everything it has logged so far, read up to the line that contains `text` (waiting a few
  // seconds at most); whether that line came.
  bool wait_for_log(const std::string& text);
  const std::string& log() const { return log_; }
  // Sends SIGTERM and waits for the end: its exit status, or nothing.
  std::optional<int> stop();

 private:
  bool read_some(std::chrono::steady_clock::time_point give_up);

  pid_t pid_ = -1;
  int error_ = -1;
  int port_ = 0;
  std::string log_;
  bool ended_ = false;
};

}  // namespace vesk::testing
