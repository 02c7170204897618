#pragma once
// WebSockets to the page's own origin, held by the page's JavaScript
// (web/origin_socket_library.js): ws:// on an http page, wss:// on an https one, path "/".

#include <memory>

#include "web/browser_socket.h"

namespace vesk {

// Starts opening a socket; nothing when the page cannot open one at all (no WebSocket, or a
// page that has no origin to reach, such as one opened from a file).
std::unique_ptr<BrowserSocket> open_origin_socket();

}  // namespace vesk
