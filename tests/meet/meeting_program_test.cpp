// The veskaron-meet program itself: its command line, and SIGTERM and SIGINT ending it
// cleanly with every call closed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/meet/meet_clients.h"

namespace vesk::meet::testing {
namespace {

// The program running with `arguments`, its standard error read through a pipe.
class RunningProgram {
 public:
  // The child process becomes the program, with its standard error on the pipe, and the parent
  // keeps the reading end. If no pipe can be made, pid_ and error_ stay at -1.
  explicit RunningProgram(const std::vector<std::string>& arguments) {
    int error_pipe[2] = {-1, -1};
    // With this flag both pipe ends close by themselves when a program is executed. The copy made
    // by dup2 on standard error does not have the flag and stays open.
    if (::pipe2(error_pipe, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(error_pipe[1], STDERR_FILENO);
      // What the program prints on standard output is dropped, so the tests can look only at
      // standard error.
      const int nothing = ::open("/dev/null", O_RDWR);
      ::dup2(nothing, STDOUT_FILENO);
      std::vector<char*> argv;
      std::string program = VESK_MEET_PROGRAM;
      argv.push_back(program.data());
      // execv wants pointers to writable characters, so the arguments are copied. The copies must
      // stay unchanged once their pointers are in argv.
      std::vector<std::string> copies = arguments;
      for (std::string& argument : copies) {
        argv.push_back(argument.data());
      }
      // execv finds the end of the list by this null pointer. It returns only if it fails, and the
      // child then leaves by _exit, which runs none of the test program's exit handlers.
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(error_pipe[1]);
    // The parent has just closed its writing end. Left open, it would keep the pipe alive and the
    // end of the program's output would not be seen.
    error_ = error_pipe[0];
  }
  ~RunningProgram() {
    // The test for a positive id matters, since kill with -1 signals every process it may. Once
    // status_ is set the child has been collected, and its id may belong to another process.
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      wait_for_exit();
    }
    if (error_ >= 0) {
      ::close(error_);
    }
  }

  // Reads standard error until a line matches `pattern`; its first group, or nothing.
  std::optional<std::string> wait_for_error_line(const std::string& pattern) {
    const std::regex wanted(pattern);
    const auto give_up = std::chrono::steady_clock::now() + kReadLimit;
    for (;;) {
      std::size_t line_end = 0;
      // Only whole lines are looked at; a piece without its line end waits for more bytes. The
      // place reached is kept between calls, so a later call goes on after the last line examined.
      // Patterns must therefore be asked for in the order in which the program logs them.
      while ((line_end = error_text_.find('\n', scanned_)) != std::string::npos) {
        const std::string line = error_text_.substr(scanned_, line_end - scanned_);
        scanned_ = line_end + 1;
        std::smatch match;
        if (std::regex_search(line, match, wanted)) {
          return match.size() > 1 ? match[1].str() : line;
        }
      }
      // One deadline covers all the reads together, so a program that keeps logging other lines
      // cannot prolong the wait.
      if (!read_some(give_up)) {
        return std::nullopt;
      }
    }
  }
  // The exit status, or nothing when the program did not end within the read limit.
  std::optional<int> wait_for_exit() {
    const auto give_up = std::chrono::steady_clock::now() + kReadLimit;
    while (std::chrono::steady_clock::now() < give_up) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // An end by a signal is given as 128 plus its number, as shells do: SIGTERM is 15 and
        // gives 143, which no test can take for a clean 0. Setting status_ also keeps the
        // destructor from killing.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // What it wrote before it ended is all still to be read.
        while (read_some(std::chrono::steady_clock::now() + kReadLimit)) {
        }
        return status_;
      }
      // This is the pause between two looks at the process. It also empties the pipe meanwhile, as
      // a program facing a full pipe would block and not end.
      read_some(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }
  void signal(int number) { ::kill(pid_, number); }
  const std::string& error_text() const { return error_text_; }

 private:
  // False means that the time is up, the pipe has ended or reading failed; callers treat these
  // alike.
  bool read_some(std::chrono::steady_clock::time_point give_up) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        give_up - std::chrono::steady_clock::now());
    pollfd waiting{error_, POLLIN, 0};
    // Time already used up is checked first, because poll takes a negative timeout as a wait
    // without end.
    if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
      return false;
    }
    char bytes[4096];
    const ssize_t count = ::read(error_, bytes, sizeof bytes);
    if (count <= 0) {
      return false;
    }
    error_text_.append(bytes, static_cast<std::size_t>(count));
    return true;
  }

  pid_t pid_ = -1;
  int error_ = -1;
  std::string error_text_;
  // An index into error_text_, just past the last line examined. The text only grows, so it stays
  // valid.
  std::size_t scanned_ = 0;
  std::optional<int> status_;
};

class StoppingSignals : public ::testing::TestWithParam<int> {};

TEST_P(StoppingSignals, EndTheProgramWithStatusZeroClosingEveryCall) {
  // Given the program on a free port with a call in progress and an answerer waiting
  RunningProgram program({"--port", "0", "--bind", "127.0.0.1"});
  // Port 0 lets the system choose a free port, and this line tells which. Waiting for it also
  // ensures that the program is listening before the first client connects.
  const std::optional<std::string> port = program.wait_for_error_line(R"(listening on .*:(\d+))");
  ASSERT_TRUE(port) << program.error_text();
  TcpSide answerer(std::stoi(*port));
  const std::string number = number_in(answerer.ask("ANSWER"));
  WebSocketSide caller(std::stoi(*port));
  ASSERT_EQ(caller.ask("CALL " + number), "JOINED");
  ASSERT_EQ(answerer.next_reply(), "JOINED");
  // This answerer has nobody joined to it, so stopping must also end connections outside a call.
  TcpSide waiting(std::stoi(*port));
  ASSERT_FALSE(number_in(waiting.ask("ANSWER")).empty());

  // When it is told to stop
  program.signal(GetParam());

  // Then every connection ends, and so does the program, with status 0
  EXPECT_TRUE(answerer.ended());
  EXPECT_TRUE(caller.ended());
  EXPECT_TRUE(waiting.ended());
  // Without a handler SIGTERM or SIGINT would kill the program, and the result would be 143 or
  // 130. This wait also reads the log to its end, which the checks below depend on.
  EXPECT_EQ(program.wait_for_exit(), 0);
  EXPECT_NE(program.error_text().find("call " + number + " ended (the service is stopping)"),
            std::string::npos)
      << program.error_text();
  // The log never shows the bytes of a call, only what happened.
  EXPECT_EQ(program.error_text().find("JOINED"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(MeetingProgram, StoppingSignals, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return param_info.param == SIGTERM ? "Sigterm" : "Sigint";
                         });

// The arguments, the exit status and a piece of text that standard error must contain.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string said;
};

void PrintTo(const CommandLineCase& command_line, std::ostream* out) {
  *out << command_line.name;
}

class CommandLines : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLines, EndWithTheirStatusAndAClearMessage) {
  const CommandLineCase& wanted = GetParam();
  RunningProgram program(wanted.arguments);
  // The wait has to come first, since it collects what the program wrote until its end.
  EXPECT_EQ(program.wait_for_exit(), wanted.status);
  EXPECT_NE(program.error_text().find(wanted.said), std::string::npos) << program.error_text();
}

// A command line the program cannot use ends it with 2, and that includes a web folder that cannot
// be opened. 70000 is above the highest port, 65535, and a rate of 0 is below the least one
// allowed, 30.
INSTANTIATE_TEST_SUITE_P(
    MeetingProgram, CommandLines,
    ::testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, ""},
        CommandLineCase{"Version", {"--version"}, 0, ""},
        CommandLineCase{"UnknownOption", {"--colour"}, 2, "unknown option '--colour'"},
        CommandLineCase{"PortNotANumber",
                        {"--port", "six"},
                        2,
                        "--port needs a whole number from 0 to 65535, not 'six'"},
        CommandLineCase{"PortTooHigh", {"--port=70000"}, 2, "not '70000'"},
        CommandLineCase{"MissingValue", {"--max-waiting"}, 2, "--max-waiting needs a value"},
        CommandLineCase{"BindNotAnAddress",
                        {"--bind", "example.net"},
                        2,
                        "--bind needs an IPv4 or IPv6 address, not 'example.net'"},
        CommandLineCase{"ProxyNotAnAddress",
                        {"--trust-proxy", "proxy"},
                        2,
                        "--trust-proxy needs an IPv4 or IPv6 address"},
        CommandLineCase{"WebFolderMissing",
                        {"--web", "/nonexistent/folder"},
                        2,
                        "cannot open the folder /nonexistent/folder"},
        CommandLineCase{"StrayArgument", {"6401"}, 2, "unexpected argument '6401'"},
        CommandLineCase{"ZeroRate",
                        {"--relay-bytes-per-second", "0"},
                        2,
                        "--relay-bytes-per-second needs a whole number from 30"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& param_info) {
      return param_info.param.name;
    });

// One listener on [::] serves both families, and a call can join clients from the two. The IPv4
// client is logged in its plain form and not as an IPv6 address that wraps it.
TEST(MeetingProgram, ByDefaultItListensOnIpv4AndIpv6Alike) {
  RunningProgram program({"--port", "0"});
  const std::optional<std::string> port =
      program.wait_for_error_line(R"(listening on \[::\]:(\d+))");
  ASSERT_TRUE(port) << program.error_text();
  TcpSide over_ipv4(std::stoi(*port), "127.0.0.1");
  const std::string number = number_in(over_ipv4.ask("ANSWER"));
  TcpSide over_ipv6(std::stoi(*port), "::1");
  EXPECT_EQ(over_ipv6.ask("CALL " + number), "JOINED");
  EXPECT_TRUE(
      program.wait_for_error_line("answerer " + number + " registered from 127\\.0\\.0\\.1"));
}

TEST(MeetingProgram, APortInUseEndsItWithStatusOneAndTheReason) {
  RunningProgram first({"--port", "0", "--bind", "127.0.0.1"});
  const std::optional<std::string> port = first.wait_for_error_line(R"(listening on .*:(\d+))");
  ASSERT_TRUE(port);
  // The first program is still running and holds the port that the system chose for it, so the
  // second must fail on the same address. The status is 1 here, apart from the 2 for a bad command
  // line.
  RunningProgram second({"--port", *port, "--bind", "127.0.0.1"});
  EXPECT_EQ(second.wait_for_exit(), 1);
  EXPECT_NE(second.error_text().find("cannot listen on 127.0.0.1:" + *port), std::string::npos)
      << second.error_text();
}

}  // namespace
}  // namespace vesk::meet::testing
