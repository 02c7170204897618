#pragma once
// The headless platform with a port opener of the test's choosing, as the real program has one:
// the port is opened when the set-up asks for it, with the platform's own clock, so that what
// opening does (waiting for DSR, reading the environment) happens under the program's trap.

#include <functional>
#include <memory>
#include <utility>

#include "display/headless/headless_platform.h"

namespace vesk::testing {

class OpeningPlatform : public HeadlessPlatform {
 public:
  using Opener = std::function<std::unique_ptr<LinkPort>(int number, PortClock clock)>;

  explicit OpeningPlatform(Opener opener) : opener_(std::move(opener)) {}

 protected:
  std::unique_ptr<LinkPort> make_link_port(int number) override {
    return opener_(number, port_clock());
  }

 private:
  Opener opener_;
};

}  // namespace vesk::testing
