/*
 * Refuses calls without keeping any state: `call` returns an object whose first poll already
 * reports failure, and `listen` puts its refusal in the result.
 */
#include "web/unconnected_network.h"

namespace vesk {
namespace {

constexpr const char* kNoNetwork = "the page has no network for calls";

class FailedCall : public OutgoingCall {
 public:
  CallProgress poll() override { return CallProgress::failed; }
  std::unique_ptr<ModemConnection> take_connection() override { return nullptr; }
  CallFailure failure() const override { return CallFailure::unreachable; }
};

}  // namespace

// Host and port are ignored, so the caller gets a call to poll, not null, whatever the address.
std::unique_ptr<OutgoingCall> UnconnectedNetwork::call(const std::string& /*host*/, int /*port*/) {
  return std::make_unique<FailedCall>();
}

ListenResult UnconnectedNetwork::listen(int /*port*/) {
  return ListenResult{nullptr, kNoNetwork, ListenFailure::other};
}

}  // namespace vesk
