/*
 * Opens no device: every call throws ProgramError with the path in its message.
 */
#include "link/serial_device.h"

#include "display/errors.h"

namespace vesk {

std::unique_ptr<LinkPort> open_serial_device(const std::string& path, PortClock /*clock*/) {
  throw ProgramError(kDeviceUnavailable, "NO SERIAL DEVICE " + path);
}

}  // namespace vesk
