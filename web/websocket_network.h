#pragma once
// The page's way to the world for its built-in modem: a call to the page's own origin is a
// WebSocket to the meeting service there (ws:// on an http page, wss:// on https), carrying the
// meeting protocol's bytes; a page reaches nothing else, so a call anywhere else fails. The
// service's replies come as text messages, handed on as their text and a line end, so that the
// modem's meeting client reads the same lines as over TCP; the call's bytes come as binary
// messages, handed on as they are. A page cannot listen.
//
// Nothing here waits: the browser queues what happens on a socket until the next service of
// the modem, which every pump of the page gives.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/transport/dial_string.h"
#include "link/transport/modem_network.h"
#include "web/browser_socket.h"

namespace vesk {

// The most bytes one binary message carries: the service takes no bigger one.
inline constexpr std::size_t kWebSocketMessageLimit = 1024;
// Bytes waiting in the browser to go out beyond which a connection takes no more for now, so
// that a flood is held back in the modem rather than piled up in the page.
inline constexpr std::size_t kWebSocketBacklogLimit = 16 * 1024;

// Opens a socket to the page's own origin; nothing when the page cannot open one at all.
using BrowserSocketOpener = std::function<std::unique_ptr<BrowserSocket>()>;

class WebSocketNetwork : public ModemNetwork {
 public:
  // `origin`: the page's own host and port, where `open_socket` leads.
  WebSocketNetwork(BrowserSocketOpener open_socket, DialAddress origin);

  // A call to the page's origin opens a WebSocket there; any other fails (unreachable).
  std::unique_ptr<OutgoingCall> call(const std::string& host, int port) override;
  // Always fails: a page cannot take connections.
  ListenResult listen(int port) override;
  std::vector<std::string> local_addresses() override { return {}; }

 private:
  BrowserSocketOpener open_socket_;
  DialAddress origin_;
};

}  // namespace vesk
