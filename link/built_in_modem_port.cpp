/*
 * Yields no port: every call throws ProgramError with kDeviceUnavailable, whatever the arguments.
 */
#include "link/built_in_modem_port.h"

#include "display/errors.h"

namespace vesk {

std::unique_ptr<LinkPort> make_built_in_modem_port(PortClock /*clock*/, int /*listen_port*/) {
  throw ProgramError(kDeviceUnavailable, "NO BUILT-IN MODEM YET");
}

}  // namespace vesk
