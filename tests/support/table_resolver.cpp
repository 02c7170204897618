/*
 * Answers host lookups from a fixed table, on whichever thread calls the function `lookup`
 * returns. A lookup records its name, waits while the test holds lookups, then resolves or fails
 * and counts itself finished. One mutex guards this shared state.
 */
#include "tests/support/table_resolver.h"

#include <netdb.h>

#include <utility>

namespace vesk::testing {
namespace {

constexpr auto kWaitLimit = std::chrono::seconds(20);

}  // namespace

TableResolver::TableResolver(std::map<std::string, std::string> names)
    : state_(std::make_shared<State>()) {
  state_->names = std::move(names);
}

TableResolver::~TableResolver() {
  release();
}

void TableResolver::hold() {
  const std::lock_guard<std::mutex> hold(state_->lock);
  state_->holding = true;
}

void TableResolver::release() {
  {
    const std::lock_guard<std::mutex> hold(state_->lock);
    state_->holding = false;
  }
  state_->changed.notify_all();
}

bool TableResolver::wait_until_finished(int count) {
  std::unique_lock<std::mutex> hold(state_->lock);
  // The total runs from construction and includes failed lookups; one already reached returns true
  // at once.
  return state_->changed.wait_for(hold, kWaitLimit, [&] { return state_->finished >= count; });
}

std::vector<std::string> TableResolver::asked() const {
  const std::lock_guard<std::mutex> hold(state_->lock);
  return state_->asked;
}

NameLookup TableResolver::lookup() const {
  // The copied pointer keeps the state alive for a lookup that outlasts the resolver.
  return [state = state_](const std::string& host, const std::string& service,
                          const addrinfo& hints, addrinfo*& found) {
    std::unique_lock<std::mutex> hold(state->lock);
    state->asked.push_back(host);
    state->changed.notify_all();
    // Waiting gives up the mutex, so `asked` and `release` still work meanwhile.
    state->changed.wait(hold, [&] { return !state->holding; });
    const auto entry = state->names.find(host);
    // An unlisted name keeps this error and leaves `found` untouched.
    int error = EAI_NONAME;
    if (entry != state->names.end()) {
      // The system's own parsing of a numeric address, so that freeaddrinfo frees it.
      addrinfo numeric = hints;
      numeric.ai_flags |= AI_NUMERICHOST;
      error = ::getaddrinfo(entry->second.c_str(), service.c_str(), &numeric, &found);
    }
    ++state->finished;
    state->changed.notify_all();
    return error;
  };
}

}  // namespace vesk::testing
