#pragma once
// The network behind the page's built-in modem until the page reaches a meeting service: it
// reaches nobody. Every call fails at once ("NO CARRIER") and no call can come in (the S0
// command answers "ERROR"), so VESKLINK's set-up in the page behaves as on a machine that
// is offline, and Esc leaves as usual.

#include <memory>
#include <string>
#include <vector>

#include "link/transport/modem_network.h"

namespace vesk {

class UnconnectedNetwork : public ModemNetwork {
 public:
  std::unique_ptr<OutgoingCall> call(const std::string& host, int port) override;
  ListenResult listen(int port) override;
  std::vector<std::string> local_addresses() override { return {}; }
};

}  // namespace vesk
