#pragma once
// WebSockets to the page's own service, held by the page's JavaScript
// (web/origin_socket_library.js): at the folder of the page's address, ws:// on an http page,
// wss:// on an https one, so that a page served under a sub-path reaches its service there.

#include <memory>

#include "web/browser_socket.h"

namespace vesk {

// Starts opening a socket; nothing when the page cannot open one at all (no WebSocket, or a
// page that has no origin to reach, such as one opened from a file).
std::unique_ptr<BrowserSocket> open_origin_socket();

}  // namespace vesk
