/*
 * Holds the far side of a pseudo-terminal and moves bytes over it with non-blocking calls, polling
 * in one-millisecond steps where it has to wait. send opens a second handle on the near side, the
 * probe, to count the input queued there and so tell when its bytes have crossed. Receiving needs
 * no probe, since it reads the far side directly.
 */
#include "tests/support/pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace vesk {
namespace {

constexpr auto kCrossingWait = std::chrono::seconds(2);
// The near side's line discipline holds about 4 KiB; a send waits for no more than this.
constexpr std::size_t kNearSideRoom = 4000;

using SteadyClock = std::chrono::steady_clock;

void wait_a_moment() {
  // With no descriptors to watch, poll is just a one-millisecond sleep.
  poll(nullptr, 0, 1);
}

}  // namespace

PtyPeer::PtyPeer() {
  far_side_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  char name[128] = {};
  if (far_side_ < 0 || grantpt(far_side_) != 0 || unlockpt(far_side_) != 0 ||
      ptsname_r(far_side_, name, sizeof name) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  device_path_ = name;
}

PtyPeer::~PtyPeer() {
  if (probe_ >= 0) {
    close(probe_);
  }
  hang_up();
}

void PtyPeer::open_probe() {
  // Opened at the first send and kept until destruction, so later sends reuse the handle.
  if (probe_ < 0) {
    probe_ = open(device_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
}

std::size_t PtyPeer::near_side_input() const {
  int count = 0;
  if (probe_ < 0 || ioctl(probe_, TIOCINQ, &count) != 0) {
    return 0;
  }
  return static_cast<std::size_t>(count);
}

void PtyPeer::send(std::string_view bytes) {
  open_probe();
  const std::size_t before = near_side_input();
  send_without_waiting(bytes);
  // With 100 bytes queued, a send of 50 waits for 150; with 3900 queued, a send of 200 waits for
  // 4000 only. If the port reads meanwhile, the count may never get there and the deadline ends
  // the wait without an error.
  const std::size_t expected = std::min(before + bytes.size(), kNearSideRoom);
  const auto deadline = SteadyClock::now() + kCrossingWait;
  while (near_side_input() < expected && SteadyClock::now() < deadline) {
    wait_a_moment();
  }
}

void PtyPeer::send_without_waiting(std::string_view bytes) {
  while (!bytes.empty()) {
    // May take only part of the bytes, hence the loop; a full line fails at once instead of
    // blocking, and that throws.
    const ssize_t count = write(far_side_, bytes.data(), bytes.size());
    if (count <= 0) {
      throw std::runtime_error("the pseudo-terminal took no more bytes");
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

std::string PtyPeer::receive(std::size_t count, std::chrono::milliseconds wait) {
  std::string received;
  const auto deadline = SteadyClock::now() + wait;
  while (received.size() < count && SteadyClock::now() < deadline) {
    const std::string more = receive_available();
    if (more.empty()) {
      wait_a_moment();
    }
    received += more;
  }
  return received;
}

std::string PtyPeer::receive_available() {
  std::string received;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(far_side_, buffer, sizeof buffer);
    // An empty line, a hang-up and an error all end the reading alike, with what came before
    // returned.
    if (count <= 0) {
      return received;
    }
    received.append(buffer, static_cast<std::size_t>(count));
  }
}

termios PtyPeer::near_side_settings() const {
  termios settings{};
  // Terminal settings asked of the far side are the near side's.
  tcgetattr(far_side_, &settings);
  return settings;
}

void PtyPeer::hang_up() {
  if (far_side_ >= 0) {
    close(far_side_);
    // Makes a second call harmless, as when the destructor follows a test's own hang_up.
    far_side_ = -1;
  }
}

}  // namespace vesk
