#include "bench/meet_load/target_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>

#include "bench/meet_load/program_start.h"
#include "bench/meet_load/socket_census.h"

namespace vesk::meet_load {
namespace {

constexpr std::size_t kLinesKept = 8;

}  // namespace

TargetProgram::TargetProgram(const std::string& path, const std::vector<std::string>& arguments) {
  int output[2] = {-1, -1};
  if (::pipe2(output, O_CLOEXEC) != 0) {
    return;
  }
  pid_ = start_program(path, arguments, {-1, output[1], output[1]});
  ::close(output[1]);
  if (pid_ < 0) {
    ::close(output[0]);
    return;
  }
  reader_ = std::thread([this, fd = output[0]] { read_output(fd); });
}

TargetProgram::~TargetProgram() {
  stop();
  if (reader_.joinable()) {
    reader_.join();
  }
}

void TargetProgram::read_output(int fd) {
  std::string text;
  char bytes[65536];
  ssize_t count = 0;
  while ((count = ::read(fd, bytes, sizeof bytes)) > 0) {
    text.append(bytes, static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
      const std::string_view line(text.data() + start, end - start);
      if (line.find("refused") != std::string_view::npos) {
        ++refusals_;
      }
      const std::lock_guard<std::mutex> lock(mutex_);
      if (line.find("cannot") != std::string_view::npos && troubles_++ == 0) {
        first_trouble_ = line;
      }
      last_lines_.emplace_back(line);
      if (last_lines_.size() > kLinesKept) {
        last_lines_.erase(last_lines_.begin());
      }
      start = end + 1;
    }
    text.erase(0, start);
  }
  ::close(fd);
}

std::optional<int> TargetProgram::wait_for_port() {
  if (pid_ <= 0) {
    return std::nullopt;
  }
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    if (const std::optional<int> port = listening_port(pid_)) {
      return port;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

int TargetProgram::stop() {
  if (pid_ <= 0 || exit_status_) {
    return exit_status_.value_or(-1);
  }
  ::kill(pid_, SIGTERM);
  int status = 0;
  // A program that does not end within 10 s of SIGTERM is killed: a fault to report, not to
  // wait for.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return *exit_status_;
}

std::string TargetProgram::first_trouble() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return first_trouble_;
}

std::string TargetProgram::last_lines() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::string lines;
  for (const std::string& line : last_lines_) {
    lines += "  | " + line + "\n";
  }
  return lines;
}

}  // namespace vesk::meet_load
