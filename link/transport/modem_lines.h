#pragma once
// The modem-control lines of a serial device: DSR, CTS and carrier detect read, DTR and RTS set.
// Behind an interface so that tests can play a modem whose lines never come up or fall midway.

#include <memory>
#include <optional>

namespace vesk {

struct ModemLineLevels {
  bool dsr = false;
  bool cts = false;
  bool carrier = false;
};

class ModemLines {
 public:
  virtual ~ModemLines() = default;

  // False for a device without modem-control lines (a pseudo-terminal): no line checks then.
  virtual bool present() const = 0;
  // The input lines now; nothing when they cannot be read any more (the device has gone).
  virtual std::optional<ModemLineLevels> read() = 0;
  // Raises or lowers DTR and RTS together; a device that refuses is left as it is.
  virtual void set_dtr_rts(bool raised) = 0;
};

// The lines of the terminal device open on `descriptor`, which stays owned by the caller.
std::unique_ptr<ModemLines> make_device_modem_lines(int descriptor);

}  // namespace vesk
