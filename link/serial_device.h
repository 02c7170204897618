#pragma once
// A serial device as the link port: opened without becoming the controlling terminal and
// without waiting for carrier, raw at 300 bit/s 8N1, DTR and RTS raised.

#include <memory>
#include <string>

#include "display/link_port.h"

namespace vesk {

// Throws ProgramError 68 when the device is missing, is no terminal or may not be opened (the
// reason goes to standard error).
std::unique_ptr<LinkPort> open_serial_device(const std::string& path, PortClock clock);

}  // namespace vesk
