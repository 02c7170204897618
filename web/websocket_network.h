#pragma once
// The page's way to the world for its built-in modem: a WebSocket to the meeting service of
// the page's own origin (ws:// on an http page, wss:// on https), carrying the meeting
// protocol's bytes. The modem's meeting client calls it by a name of its own
// (kPageServiceAddress), which no dial string can spell; a page reaches nothing else, so a call
// to any address a player dials fails, even the page's own host and port. The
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
#include "link/transport/meeting_protocol.h"
#include "link/transport/modem_network.h"
#include "web/browser_socket.h"

namespace vesk {

// The most bytes one binary message carries: the service takes no bigger one.
inline constexpr std::size_t kWebSocketMessageLimit = 1024;
// Bytes waiting in the browser to go out beyond which a connection takes no more for now, so
// that a flood is held back in the modem rather than piled up in the page.
inline constexpr std::size_t kWebSocketBacklogLimit = 16 * 1024;

// The meeting service of the page's own origin, as the modem names it (in the title too:
// "getting a number from this page's server..."). Dial strings lose their blanks, so none can
// name it; the port is the service's usual one, which the modem leaves out of such texts.
// Inline, so one object for the whole program, made before main.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
inline const DialAddress kPageServiceAddress{"this page's server", kDefaultMeetingPort};

// Opens a socket to the page's own origin; nothing when the page cannot open one at all.
using BrowserSocketOpener = std::function<std::unique_ptr<BrowserSocket>()>;

class WebSocketNetwork : public ModemNetwork {
 public:
  explicit WebSocketNetwork(BrowserSocketOpener open_socket);

  // A call to kPageServiceAddress opens a WebSocket to the page's origin; any other fails
  // (unreachable).
  std::unique_ptr<OutgoingCall> call(const std::string& host, int port) override;
  // Always fails: a page cannot take connections.
  ListenResult listen(int port) override;
  std::vector<std::string> local_addresses() override { return {}; }

 private:
  BrowserSocketOpener open_socket_;
};

}  // namespace vesk
