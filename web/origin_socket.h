#pragma once
// WebSockets to the page's own origin, held by the page's JavaScript
// (web/origin_socket_library.js): ws:// on an http page, wss:// on an https one, path "/".

#include <memory>

#include "link/transport/dial_string.h"
#include "web/browser_socket.h"

namespace vesk {

// Starts opening a socket; nothing when the page cannot open one at all (no WebSocket, or a
// page that has no origin to reach, such as one opened from a file).
std::unique_ptr<BrowserSocket> open_origin_socket();

// The page's own host (IPv6 without brackets) and port (the scheme's default where the address
// names none); an empty host where the page has no origin to reach.
DialAddress page_origin();

}  // namespace vesk
