#pragma once
// The link port, part of the platform seam: a byte stream to the other side, whatever stands behind
// it (a serial device, the built-in modem, a loopback pair, a test's peer). The implementations
// live in link/; each keeps the bytes meant for the program in one input queue that hands them out
// at the line's pace.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vesk {

// Who placed the call, where the port can tell.
enum class CallDirection { unknown, dialled, answered };

// What a port needs of the program's platform: monotonic milliseconds, and a short pause that
// keeps the window alive (for the port's own time-outs, such as waiting for CTS).
struct PortClock {
  std::function<double()> elapsed_ms;
  std::function<void()> pause;
};

// Thrown at a pump while the carrier is watched (fleet placement) once it has dropped, and by
// the line reads once the bytes before the drop are read. Not a std::exception: only the
// two-player flow catches it.
struct LineLost {};

class LinkPort {
 public:
  virtual ~LinkPort() = default;

  // Moves what the device has for the program into the input queue and watches the lines.
  // The platform calls it on every pump. Throws ProgramError 57 (line error) or 69 (overflow).
  virtual void service() = 0;
  // Sends bytes as they are. Throws ProgramError 24 when the device's lines are not up.
  virtual void write(std::string_view bytes) = 0;
  // Bytes the program can take now; none after a carrier drop.
  virtual std::size_t waiting() = 0;
  // Takes up to `count` of the waiting bytes.
  virtual std::string take(std::size_t count) = 0;
  // The carrier dropped after a connection (the drop mark is set), read or not.
  virtual bool carrier_dropped() = 0;
  // The carrier dropped and every byte that came before the drop has been taken.
  virtual bool line_lost() = 0;
  virtual CallDirection call_direction() const = 0;
  // A real modem stands behind the port: it takes "+++" as its escape only when a guard time of
  // silence follows, so the program's hang-up must wait before its next command.
  virtual bool escape_needs_guard_time() const = 0;
  // What the device is doing, in a few words for the window's title (the addresses a caller
  // can dial, the call being placed, why the last one failed); empty when it has nothing to
  // tell, as a real modem never has.
  virtual std::string_view status() const = 0;
  // Sends what is still queued for the other side (bounded), then hangs up. Idempotent.
  virtual void close() = 0;
};

}  // namespace vesk
