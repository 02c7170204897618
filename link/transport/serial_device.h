#pragma once
// A serial device as the link port: opened without becoming the controlling terminal and
// without waiting for carrier, raw at 300 bit/s 8N1, DTR and RTS raised. Where the device has
// modem-control lines, DSR must come up within 10 s of opening and CTS and DSR must be up
// before each byte is sent (else error 24), and a fall of carrier once it was up drops the line;
// a device that goes away (a pseudo-terminal's far side closed, an adapter pulled out) drops it
// too. Breaks, framing and parity errors and overruns are error 57.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "display/link_port.h"
#include "link/transport/modem_lines.h"

namespace vesk {

// How long DSR may take to come up after opening.
inline constexpr double kDsrWaitMs = 10000.0;
// How long CTS and DSR may take to be up before a byte is sent.
inline constexpr double kSendWaitMs = 1000.0;
// How long the device may refuse every byte offered before the write is a time-out.
inline constexpr double kWriteStallMs = 10000.0;
// How long closing waits for queued output to go out.
inline constexpr double kDrainWaitMs = 5000.0;

// Builds the lines of the device open on a descriptor (which the port keeps owning).
using ModemLinesMaker = std::function<std::unique_ptr<ModemLines>(int descriptor)>;

// Throws ProgramError 68 when the device is missing, is no terminal or may not be opened, and
// 24 when its DSR does not come up in time (the reason goes to standard error).
std::unique_ptr<LinkPort> open_serial_device(const std::string& path, PortClock clock);
// The same, with the modem-control lines that `make_lines` builds for the open device.
std::unique_ptr<LinkPort> open_serial_device(const std::string& path, PortClock clock,
                                             const ModemLinesMaker& make_lines);

// A line error that the device marked in its input.
enum class LineError { none, break_signal, framing_or_parity };

struct MarkedInput {
  std::string bytes;
  LineError error = LineError::none;
};

// Reads the device's marked input: a byte 255 arrives doubled and stands for one, 255 0 x
// stands for a break (x = 0) or a character x received with a framing or parity error.
class LineMarkReader {
 public:
  // The bytes of one read off the device with the marks taken out, up to the first line error.
  // A mark cut off by the end of one read is finished by the next.
  MarkedInput read(std::string_view raw);

 private:
  enum class State { plain, after_mark, after_mark_and_zero };
  State state_ = State::plain;
};

}  // namespace vesk
