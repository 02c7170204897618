/*
 * Runs the service as a child process whose standard error is a pipe, and learns all it knows of
 * the child from that log and its exit status. The constructor reads the log for the port,
 * wait_for_log reads on until a text shows up, and stop drains the rest. They all go through
 * read_some, which only appends to log_, so earlier lines stay searchable.
 */
#include "tests/support/meeting_service_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

namespace vesk::testing {
namespace {

constexpr auto kReadLimit = std::chrono::seconds(10);

}  // namespace

MeetingServiceProcess::MeetingServiceProcess(const std::vector<std::string>& arguments) {
  int error_pipe[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the started program; dup2 clears the flag on the
  // copy that becomes its standard error.
  if (::pipe2(error_pipe, O_CLOEXEC) != 0) {
    return;
  }
  std::vector<std::string> words = {VESK_MEET_PROGRAM, "--port", "0"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers lead into the strings of words, which must stay unchanged until execv.
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(error_pipe[1], STDERR_FILENO);
    const int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(nothing, STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(error_pipe[1]);
  error_ = error_pipe[0];
  if (pid_ < 0 || !wait_for_log("listening on ")) {
    return;
  }
  std::smatch match;
  // The greedy .* runs to the last colon before digits, so "listening on [::1]:4100" gives 4100.
  const std::regex listening(R"(listening on .*:(\d+))");
  if (std::regex_search(log_, match, listening)) {
    port_ = std::stoi(match[1].str());
  }
}

MeetingServiceProcess::~MeetingServiceProcess() {
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (error_ >= 0) {
    ::close(error_);
  }
}

// Searches the whole log, so text that came earlier succeeds without a read; one deadline covers
// all the reads.
bool MeetingServiceProcess::wait_for_log(const std::string& text) {
  const auto give_up = std::chrono::steady_clock::now() + kReadLimit;
  while (log_.find(text) == std::string::npos) {
    if (!read_some(give_up)) {
      return false;
    }
  }
  return true;
}

std::optional<int> MeetingServiceProcess::stop() {
  if (pid_ <= 0 || ended_) {
    return std::nullopt;
  }
  ::kill(pid_, SIGTERM);
  const auto give_up = std::chrono::steady_clock::now() + kReadLimit;
  while (std::chrono::steady_clock::now() < give_up) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // From here the destructor must not signal or reap this pid again.
      ended_ = true;
      while (read_some(std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) {
      }
      // As shells report it: an end by SIGTERM (15) gives 143.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Reading while waiting keeps a full pipe from blocking the child before it can exit.
    read_some(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

bool MeetingServiceProcess::read_some(std::chrono::steady_clock::time_point give_up) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      give_up - std::chrono::steady_clock::now());
  pollfd waiting{error_, POLLIN, 0};
  if (error_ < 0 || left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
    return false;
  }
  char bytes[4096];
  const ssize_t count = ::read(error_, bytes, sizeof bytes);
  if (count <= 0) {
    return false;
  }
  log_.append(bytes, static_cast<std::size_t>(count));
  return true;
}

}  // namespace vesk::testing
