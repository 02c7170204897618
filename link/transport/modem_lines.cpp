#include "link/transport/modem_lines.h"

#include <sys/ioctl.h>

#include <cerrno>

namespace vesk {
namespace {

class DeviceModemLines : public ModemLines {
 public:
  explicit DeviceModemLines(int descriptor) : descriptor_(descriptor) {
    int bits = 0;
    // A pseudo-terminal has no such lines and says so; any other failure is a device in
    // trouble, which the first read of its lines then reports.
    present_ = ioctl(descriptor_, TIOCMGET, &bits) == 0 || (errno != EINVAL && errno != ENOTTY);
  }

  bool present() const override { return present_; }

  std::optional<ModemLineLevels> read() override {
    int bits = 0;
    if (ioctl(descriptor_, TIOCMGET, &bits) != 0) {
      return std::nullopt;
    }
    return ModemLineLevels{(bits & TIOCM_DSR) != 0, (bits & TIOCM_CTS) != 0,
                           (bits & TIOCM_CAR) != 0};
  }

  void set_dtr_rts(bool raised) override {
    if (!present_) {
      return;
    }
    const int bits = TIOCM_DTR | TIOCM_RTS;
    ioctl(descriptor_, raised ? TIOCMBIS : TIOCMBIC, &bits);
  }

 private:
  int descriptor_;
  bool present_ = false;
};

}  // namespace

std::unique_ptr<ModemLines> make_device_modem_lines(int descriptor) {
  return std::make_unique<DeviceModemLines>(descriptor);
}

}  // namespace vesk
