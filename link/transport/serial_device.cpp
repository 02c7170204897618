#include "link/transport/serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "display/errors.h"
#include "link/transport/input_queue.h"

namespace vesk {
namespace {

constexpr char kMark = static_cast<char>(0xFF);
constexpr std::size_t kReadChunk = 512;
// Reads per service: a device that never stops talking cannot hold the program there.
constexpr int kReadsPerService = 64;

void report(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "Serial device %s: %s\n", path.c_str(), reason.c_str());
}

[[noreturn]] void unavailable(const std::string& path, const std::string& reason) {
  report(path, reason);
  throw ProgramError(kDeviceUnavailable, "NO SERIAL DEVICE " + path);
}

std::string open_failure_reason(int error) {
  switch (error) {
    case ENOENT:
      return "no such device (is it plugged in?)";
    case EISDIR:
      return "a folder, not a serial device";
    case EACCES:
    case EPERM:
      return "permission denied: join the dialout group (sudo adduser $USER dialout), then log "
             "in again";
    default:
      return std::string("cannot be opened: ") + std::strerror(error);
  }
}

// The device is gone (hung up, unplugged): the line is lost, nothing is wrong with the program.
bool device_gone(int error) {
  return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
}

// Raw at 300 bit/s 8N1 with no flow control and no translation; carrier is not waited for,
// closing hangs up, and line errors are marked in the input.
bool set_line_settings(int descriptor) {
  termios settings{};
  if (tcgetattr(descriptor, &settings) != 0) {
    return false;
  }
  cfmakeraw(&settings);
  settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR |
                                             ICRNL | IXON | IXOFF | IXANY);
  settings.c_iflag |= INPCK | PARMRK;
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CREAD | CLOCAL | HUPCL;
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  // At least one byte per read, so that an empty non-blocking read is EAGAIN and not end of file.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, B300) != 0 || cfsetospeed(&settings, B300) != 0 ||
      tcsetattr(descriptor, TCSANOW, &settings) != 0) {
    return false;
  }
  // The call succeeds when any part of it took; the speed and size must all have.
  termios applied{};
  return tcgetattr(descriptor, &applied) == 0 && cfgetispeed(&applied) == B300 &&
         cfgetospeed(&applied) == B300 && (applied.c_cflag & CSIZE) == CS8 &&
         (applied.c_iflag & PARMRK) != 0;
}

int open_terminal(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    unavailable(path, open_failure_reason(errno));
  }
  if (S_ISDIR(status.st_mode)) {
    unavailable(path, open_failure_reason(EISDIR));
  }
  if (!S_ISCHR(status.st_mode)) {
    unavailable(path, "not a serial device");
  }
  const int descriptor = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    unavailable(path, open_failure_reason(errno));
  }
  if (isatty(descriptor) == 0) {
    ::close(descriptor);
    unavailable(path, "not a terminal, so not a serial device");
  }
  if (!set_line_settings(descriptor)) {
    ::close(descriptor);
    unavailable(path, "does not take 300 bit/s, 8 data bits, no parity, 1 stop bit");
  }
  // What arrived before the port was opened is not for the program.
  tcflush(descriptor, TCIFLUSH);
  return descriptor;
}

// Bytes the device lost for want of room, where it counts them.
std::optional<std::uint64_t> overrun_count(int descriptor) {
  serial_icounter_struct counts{};
  if (ioctl(descriptor, TIOCGICOUNT, &counts) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(counts.overrun) +
         static_cast<std::uint64_t>(counts.buf_overrun);
}

// Output still on its way out: in the driver's buffer, or in the transmitter where it says.
bool output_pending(int descriptor) {
  int queued = 0;
  if (ioctl(descriptor, TIOCOUTQ, &queued) != 0) {
    return false;
  }
  if (queued > 0) {
    return true;
  }
  unsigned int line_status = 0;
  return ioctl(descriptor, TIOCSERGETLSR, &line_status) == 0 && (line_status & TIOCSER_TEMT) == 0;
}

class SerialDevice final : public LinkPort {
 public:
  SerialDevice(std::string path, int descriptor, PortClock clock, std::unique_ptr<ModemLines> lines)
      : path_(std::move(path)),
        descriptor_(descriptor),
        clock_(std::move(clock)),
        lines_(std::move(lines)) {}
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;
  // No drain here: the platform whose clock it would need may be going away too.
  ~SerialDevice() override {
    closed_ = true;
    hang_up();
  }

  // DTR and RTS up; then DSR within its time, where the device has the line.
  void start() {
    lines_->set_dtr_rts(true);
    if (lines_->present()) {
      const double start_ms = now();
      for (;;) {
        const auto levels = lines_->read();
        if (!levels) {
          unavailable(path_, "went away while opening");
        }
        if (levels->dsr) {
          break;
        }
        if (now() - start_ms >= kDsrWaitMs) {
          fail(kDeviceTimeout, "DSR did not come up within 10 seconds (is the modem on?)",
               "NO DSR FROM " + path_);
        }
        clock_.pause();
      }
    }
    overruns_ = overrun_count(descriptor_);
  }

  void service() override {
    if (closed_ || lost_) {
      return;
    }
    // Lines first, input second: bytes that came before a carrier drop are still taken.
    std::optional<ModemLineLevels> levels;
    if (lines_->present()) {
      levels = lines_->read();
    }
    read_input();
    if (lost_) {
      return;
    }
    if (lines_->present() && !levels) {
      lose_device();
      return;
    }
    if (levels) {
      if (levels->carrier) {
        carrier_seen_ = true;
      } else if (carrier_seen_) {
        queue_.mark_carrier_drop();
      }
    }
    watch_overruns();
  }

  void write(std::string_view bytes) override {
    if (closed_ || lost_) {
      return;
    }
    if (!lines_->present()) {
      send(bytes);
      return;
    }
    for (std::size_t index = 0; index < bytes.size(); ++index) {
      if (!wait_until_clear_to_send() || !send(bytes.substr(index, 1))) {
        return;
      }
    }
  }

  std::size_t waiting() override { return queue_.waiting(now()); }
  std::string take(std::size_t count) override { return queue_.take(count, now()); }
  bool carrier_dropped() override { return queue_.carrier_dropped(); }
  bool line_lost() override { return queue_.line_lost(); }
  CallDirection call_direction() const override { return CallDirection::unknown; }
  bool escape_needs_guard_time() const override { return true; }
  std::string_view status() const override { return {}; }

  // A pause cut short by the platform (its window closed) still leaves the device hung up.
  void close() override {
    if (closed_) {
      return;
    }
    closed_ = true;
    std::exception_ptr interrupted;
    if (!lost_) {
      try {
        drain_output();
      } catch (...) {
        interrupted = std::current_exception();
      }
    }
    hang_up();
    if (interrupted) {
      std::rethrow_exception(interrupted);
    }
  }

 private:
  double now() { return clock_.elapsed_ms(); }

  [[noreturn]] void fail(int number, const std::string& reason, const std::string& what_failed) {
    report(path_, reason);
    throw ProgramError(number, what_failed);
  }

  void lose_device() {
    if (!lost_) {
      report(path_, "the device has gone; the line is lost");
    }
    lost_ = true;
    queue_.mark_carrier_drop();
  }

  // Everything the device has, while the queue has room. A queue full of bytes that the line
  // is still delivering leaves the rest in the device; a full queue the program has not read
  // takes one byte more, which is error 69.
  void read_input() {
    char buffer[kReadChunk];
    for (int reads = 0; reads < kReadsPerService; ++reads) {
      std::size_t wanted = sizeof buffer;
      const bool for_program = !queue_.carrier_dropped();
      if (for_program) {
        if (queue_.room() == 0 && queue_.waiting(now()) < queue_.held()) {
          return;
        }
        wanted = std::clamp<std::size_t>(queue_.room(), 1, wanted);
      }
      const ssize_t count = ::read(descriptor_, buffer, wanted);
      if (count > 0) {
        // After a drop the device is only emptied: nothing more is for the program.
        if (for_program) {
          take_in(std::string_view(buffer, static_cast<std::size_t>(count)));
        }
        continue;
      }
      const int error = count < 0 ? errno : 0;
      if (error == EINTR) {
        continue;
      }
      if (error == EAGAIN || error == EWOULDBLOCK) {
        return;
      }
      if (count == 0 || device_gone(error)) {
        lose_device();
        return;
      }
      fail(kDeviceError, std::string("read failed: ") + std::strerror(error),
           "I/O ERROR ON " + path_);
    }
  }

  void take_in(std::string_view raw) {
    const MarkedInput input = marks_.read(raw);
    queue_.receive(input.bytes, now());
    switch (input.error) {
      case LineError::none:
        return;
      case LineError::break_signal:
        fail(kDeviceError, "a break on the line", "BREAK ON " + path_);
      case LineError::framing_or_parity:
        fail(kDeviceError, "a framing or parity error on the line", "LINE ERROR ON " + path_);
    }
  }

  void watch_overruns() {
    if (!overruns_) {
      return;
    }
    const auto count = overrun_count(descriptor_);
    if (count && *count != *overruns_) {
      overruns_ = count;
      fail(kDeviceError, "input was lost (overrun)", "OVERRUN ON " + path_);
    }
  }

  // False when the device went away meanwhile.
  bool wait_until_clear_to_send() {
    const double start_ms = now();
    for (;;) {
      const auto levels = lines_->read();
      if (!levels) {
        lose_device();
        return false;
      }
      if (levels->cts && levels->dsr) {
        return true;
      }
      if (now() - start_ms >= kSendWaitMs) {
        fail(kDeviceTimeout,
             std::string(levels->dsr   ? "CTS"
                         : levels->cts ? "DSR"
                                       : "CTS and DSR") +
                 " not up within 1 second when sending",
             "NO CTS OR DSR FROM " + path_);
      }
      clock_.pause();
      if (closed_ || lost_) {
        return false;
      }
    }
  }

  // False when the device went away meanwhile. A device that takes nothing for too long is a
  // time-out, not a wait without end.
  bool send(std::string_view bytes) {
    double progress_ms = now();
    while (!bytes.empty()) {
      const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
      if (count > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(count));
        progress_ms = now();
        continue;
      }
      const int error = count < 0 ? errno : 0;
      if (error == EINTR) {
        continue;
      }
      if (count == 0 || error == EAGAIN || error == EWOULDBLOCK) {
        if (now() - progress_ms >= kWriteStallMs) {
          fail(kDeviceTimeout, "took no output for 10 seconds", "OUTPUT STALLED ON " + path_);
        }
        clock_.pause();
        if (closed_ || lost_) {
          return false;
        }
        continue;
      }
      if (device_gone(error)) {
        lose_device();
        return false;
      }
      fail(kDeviceError, std::string("write failed: ") + std::strerror(error),
           "I/O ERROR ON " + path_);
    }
    return true;
  }

  void drain_output() {
    const double start_ms = now();
    while (output_pending(descriptor_) && now() - start_ms < kDrainWaitMs) {
      clock_.pause();
    }
  }

  void hang_up() {
    if (descriptor_ < 0) {
      return;
    }
    lines_->set_dtr_rts(false);
    ::close(descriptor_);
    descriptor_ = -1;
  }

  std::string path_;
  int descriptor_;
  PortClock clock_;
  std::unique_ptr<ModemLines> lines_;
  InputQueue queue_;
  LineMarkReader marks_;
  std::optional<std::uint64_t> overruns_;
  bool carrier_seen_ = false;
  bool lost_ = false;
  bool closed_ = false;
};

}  // namespace

MarkedInput LineMarkReader::read(std::string_view raw) {
  MarkedInput input;
  for (const char byte : raw) {
    switch (state_) {
      case State::plain:
        if (byte == kMark) {
          state_ = State::after_mark;
        } else {
          input.bytes += byte;
        }
        break;
      case State::after_mark:
        if (byte == '\0') {
          state_ = State::after_mark_and_zero;
          break;
        }
        // 255 255 is one 255; any other pair is no mark and is kept as it came.
        input.bytes += kMark;
        if (byte != kMark) {
          input.bytes += byte;
        }
        state_ = State::plain;
        break;
      case State::after_mark_and_zero:
        state_ = State::plain;
        input.error = byte == '\0' ? LineError::break_signal : LineError::framing_or_parity;
        return input;
    }
  }
  return input;
}

std::unique_ptr<LinkPort> open_serial_device(const std::string& path, PortClock clock) {
  return open_serial_device(path, std::move(clock), make_device_modem_lines);
}

std::unique_ptr<LinkPort> open_serial_device(const std::string& path, PortClock clock,
                                             const ModemLinesMaker& make_lines) {
  const int descriptor = open_terminal(path);
  std::unique_ptr<ModemLines> lines;
  try {
    lines = make_lines(descriptor);
  } catch (...) {
    ::close(descriptor);
    throw;
  }
  auto device =
      std::make_unique<SerialDevice>(path, descriptor, std::move(clock), std::move(lines));
  device->start();
  return device;
}

}  // namespace vesk
