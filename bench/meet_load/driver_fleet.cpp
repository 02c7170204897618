#include "bench/meet_load/driver_fleet.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "bench/meet_load/program_start.h"

namespace vesk::meet_load {

DriverFleet::DriverFleet(const std::string& program, const std::vector<DriverOrders>& orders) {
  for (const DriverOrders& each : orders) {
    int commands[2] = {-1, -1};
    int lines[2] = {-1, -1};
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(lines, O_CLOEXEC) != 0) {
      started_ = false;
      return;
    }
    Driver driver;
    driver.pid = start_program(program, driver_arguments(each), {commands[0], lines[1], -1});
    ::close(commands[0]);
    ::close(lines[1]);
    driver.commands = commands[1];
    driver.lines = lines[0];
    if (driver.pid < 0) {
      ::close(driver.commands);
      ::close(driver.lines);
      started_ = false;
      return;
    }
    drivers_.push_back(driver);
  }
}

DriverFleet::~DriverFleet() {
  kill_all();
  reap();
  for (Driver& driver : drivers_) {
    ::close(driver.commands);
    if (!driver.ended) {
      ::close(driver.lines);
    }
  }
}

std::vector<DriverFleet::Line> DriverFleet::read_lines(std::chrono::milliseconds timeout) {
  std::vector<pollfd> watched;
  std::vector<int> owners;
  for (int index = 0; index < size(); ++index) {
    if (!drivers_[index].ended) {
      watched.push_back({drivers_[index].lines, POLLIN, 0});
      owners.push_back(index);
    }
  }
  std::vector<Line> lines;
  if (watched.empty() ||
      ::poll(watched.data(), watched.size(), static_cast<int>(timeout.count())) <= 0) {
    return lines;
  }
  for (std::size_t entry = 0; entry < watched.size(); ++entry) {
    if (watched[entry].revents == 0) {
      continue;
    }
    Driver& driver = drivers_[owners[entry]];
    char bytes[65536];
    const ssize_t count = ::read(driver.lines, bytes, sizeof bytes);
    if (count <= 0) {
      driver.ended = true;
      ::close(driver.lines);
      continue;
    }
    driver.unread.append(bytes, static_cast<std::size_t>(count));
    for (std::size_t end = driver.unread.find('\n'); end != std::string::npos;
         end = driver.unread.find('\n')) {
      lines.push_back({owners[entry], driver.unread.substr(0, end)});
      driver.unread.erase(0, end + 1);
    }
  }
  return lines;
}

bool DriverFleet::all_ended() const {
  for (const Driver& driver : drivers_) {
    if (!driver.ended) {
      return false;
    }
  }
  return true;
}

void DriverFleet::tell_all(const std::string& line) {
  const std::string text = line + "\n";
  for (const Driver& driver : drivers_) {
    if (::write(driver.commands, text.data(), text.size()) < 0) {
      continue;  // that driver is gone; its missing report tells
    }
  }
}

bool DriverFleet::reap() {
  bool good = true;
  for (Driver& driver : drivers_) {
    if (driver.pid <= 0) {
      continue;
    }
    int status = 0;
    ::waitpid(driver.pid, &status, 0);
    good = good && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    driver.pid = -1;
  }
  return good;
}

void DriverFleet::kill_all() {
  for (const Driver& driver : drivers_) {
    if (driver.pid > 0) {
      ::kill(driver.pid, SIGKILL);
    }
  }
}

}  // namespace vesk::meet_load
