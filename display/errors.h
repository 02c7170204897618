#pragma once
// The one error type of the suite: every failure carries the number its program's error trap
// answers (5 illegal function, 9 subscript, 24 device timeout, 53 not found, 57 device I/O,
// 62 input past end, 68 device unavailable, 69 buffer overflow) and names what failed.

#include <stdexcept>
#include <string>

namespace vesk {

inline constexpr int kIllegalFunction = 5;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceError = 57;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kBufferOverflow = 69;

class ProgramError : public std::runtime_error {
 public:
  // `what_failed` is shown to the player in capitals, e.g. "VESKARON.DAT NOT FOUND".
  ProgramError(int number, const std::string& what_failed)
      : std::runtime_error(what_failed), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Thrown by a platform to end the program's flow at once (the window was closed, or a test
// script ran out). Deliberately not a std::exception, so that no error trap catches it.
struct ProgramExit {
  int status = 0;
};

}  // namespace vesk
