#pragma once
// The program the pairs go through (the meeting service or the minimal relay), started for
// one phase: its output is read on a thread of its own, so that a service logging a line per
// event never waits on a full pipe, and the refusals it logs are counted.

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vesk::meet_load {

class TargetProgram {
 public:
  TargetProgram(const std::string& path, const std::vector<std::string>& arguments);
  ~TargetProgram();
  TargetProgram(const TargetProgram&) = delete;
  TargetProgram& operator=(const TargetProgram&) = delete;

  pid_t pid() const { return pid_; }
  // The port it listens on, once it does; nothing if it ended or never listened within 10 s.
  std::optional<int> wait_for_port();
  // SIGTERM, then its exit status (128 + the signal if one ended it).
  int stop();
  long refusals() const { return refusals_; }
  // Lines that say the program could not do something ("cannot accept ..."), and the first.
  long troubles() const { return troubles_; }
  std::string first_trouble() const;
  // The last lines it wrote, for a report of why it failed.
  std::string last_lines() const;

 private:
  void read_output(int fd);

  pid_t pid_ = -1;
  std::optional<int> exit_status_;
  std::thread reader_;
  std::atomic<long> refusals_ = 0;
  std::atomic<long> troubles_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> last_lines_;
  std::string first_trouble_;
};

}  // namespace vesk::meet_load
