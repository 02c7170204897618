#pragma once
// The far side of a pseudo-terminal, playing the modem for a port opened on its near side.
// Bytes cross a pseudo-terminal asynchronously, so sending and receiving wait (at most a couple
// of seconds of real time) until the other side can see them.

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

class PtyPeer {
 public:
  PtyPeer();
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // The near side's device path, for the port to open.
  const std::string& device_path() const { return device_path_; }

  // Writes `bytes` at once and waits until the near side has them ready to read (or has no
  // room for more).
  void send(std::string_view bytes);
  // Writes `bytes` at once without waiting for them to cross.
  void send_without_waiting(std::string_view bytes);
  // What the near side wrote: waits until `count` bytes have come, or the wait runs out.
  std::string receive(std::size_t count, std::chrono::milliseconds wait = std::chrono::seconds(2));
  // Whatever the near side has written by now.
  std::string receive_available();
  // The near side's terminal settings, as the port left them.
  termios near_side_settings() const;
  // Closes the far side: the near side is hung up.
  void hang_up();

 private:
  // Bytes the near side's line discipline holds, read through a second handle on it.
  std::size_t near_side_input() const;
  void open_probe();

  int far_side_ = -1;
  int probe_ = -1;
  std::string device_path_;
};

}  // namespace vesk
