/*
 * Keeps the counts behind the connection limits in step with the connections that exist. An
 * Admission adds itself to the shared ServiceCore when built and takes itself off when destroyed,
 * either in the ordinary counts or among those refused at the door.
 */
#include "meet/service_core.h"

#include <algorithm>
#include <utility>

namespace vesk::meet {

bool ServiceCore::trusted_proxy(const boost::asio::ip::address& address) const {
  return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

// The list holds weak pointers, so being tracked does not keep a connection alive.
std::uint64_t ServiceCore::track(const std::shared_ptr<Closable>& closable) {
  const std::uint64_t id = next_id();
  open.emplace(id, closable);
  return id;
}

void ServiceCore::untrack(std::uint64_t id) {
  open.erase(id);
}

Admission::Admission(std::shared_ptr<ServiceCore> core, Kind kind, std::string address_key)
    : core_(std::move(core)), kind_(kind) {
  if (kind_ == Kind::kAtTheDoor) {
    ++core_->refusing_at_the_door;
    return;
  }
  ++core_->connections;
  if (!address_key.empty()) {
    ++core_->connections_per_address[address_key];
    address_key_ = std::move(address_key);
  }
}

Admission::~Admission() {
  if (kind_ == Kind::kAtTheDoor) {
    --core_->refusing_at_the_door;
    return;
  }
  --core_->connections;
  if (!address_key_.empty()) {
    const auto found = core_->connections_per_address.find(address_key_);
    // An address with no connections left loses its entry, so the map does not grow with every
    // address ever seen.
    if (found != core_->connections_per_address.end() && --found->second <= 0) {
      core_->connections_per_address.erase(found);
    }
  }
}

bool Admission::count_under(const std::string& address_key) {
  if (kind_ == Kind::kAtTheDoor || address_key == address_key_) {
    return true;
  }
  // The lookup inserts a zero for a new address, which is why a refusal at zero has to erase it
  // again.
  int& count = core_->connections_per_address[address_key];
  if (count >= core_->options.limits.max_connections_per_address) {
    if (count == 0) {
      core_->connections_per_address.erase(address_key);
    }
    return false;
  }
  ++count;
  if (!address_key_.empty()) {
    const auto found = core_->connections_per_address.find(address_key_);
    if (found != core_->connections_per_address.end() && --found->second <= 0) {
      core_->connections_per_address.erase(found);
    }
  }
  address_key_ = address_key;
  return true;
}

}  // namespace vesk::meet
