/*
 * Makes each picture by running a real program flow on a headless platform with scripted keys,
 * until the script runs out. A step queued behind the keys copies the screen at that moment, and
 * the copy is then scaled to the default window size. Each picture has its own platform and
 * machine, so nothing carries over from one to the next.
 */
#include "tools/readme_pictures.h"

#include <memory>
#include <optional>

#include "display/headless/headless_platform.h"
#include "display/presentation_geometry.h"
#include "display/presented_image.h"
#include "display/text_screen_image.h"
#include "game/vesksolo.h"
#include "launcher/launcher.h"
#include "link/link_setup.h"
#include "link/transport/input_queue.h"

namespace vesk {
namespace {

// Runs `flow` until the script reaches its end and gives the screen shown there.
template <typename Flow>
RgbImage screen_when_script_ends(HeadlessPlatform& platform, Machine& machine, Flow flow) {
  std::optional<RgbImage> shown;
  // Steps run in the order they were queued, so callers must type their keys before calling this.
  // If the flow returns before reaching this step, `shown` stays empty and a blank RgbImage is
  // presented.
  platform.then([&] { shown = native_screen_image(machine.screen); });
  try {
    flow();
  } catch (const ScriptEnded&) {  // NOLINT(bugprone-empty-catch): the script's end is the aim
  }
  return presented_image(shown.value_or(RgbImage{}), kDefaultWindowWidth, kDefaultWindowHeight);
}

RgbImage title_screen() {
  HeadlessPlatform platform;
  Machine machine(platform);
  return screen_when_script_ends(platform, machine, [&] { run_launcher(machine); });
}

RgbImage battle_screen() {
  HeadlessPlatform platform;
  Machine machine(platform);
  GameState state;
  platform.type("3");
  return screen_when_script_ends(platform, machine, [&] { run_vesksolo(machine, state); });
}

// A modem that echoes and answers "OK", as the built-in one does with its factory settings.
class EchoingModem : public LinkPort {
 public:
  explicit EchoingModem(PortClock clock) : clock_(std::move(clock)) {}
  void service() override {}
  void write(std::string_view bytes) override {
    // Writing "AT\r" makes "AT\r\r\nOK\r\n" readable, so whoever waits for an OK gets it whatever
    // the command was.
    queue_.receive(std::string(bytes) + "\r\nOK\r\n", clock_.elapsed_ms());
  }
  std::size_t waiting() override { return queue_.waiting(clock_.elapsed_ms()); }
  std::string take(std::size_t count) override { return queue_.take(count, clock_.elapsed_ms()); }
  bool carrier_dropped() override { return false; }
  bool line_lost() override { return false; }
  CallDirection call_direction() const override { return CallDirection::unknown; }
  bool escape_needs_guard_time() const override { return false; }
  std::string_view status() const override { return {}; }
  void close() override {}

 private:
  PortClock clock_;
  InputQueue queue_;
};

RgbImage link_setup_screen() {
  HeadlessPlatform platform;
  Machine machine(platform);
  LinkState state;
  platform.attach_link_port(1, std::make_unique<EchoingModem>(platform.clock_for_ports()));
  // No Enter follows the host name, so the picture is taken with that entry unfinished.
  platform.type("1").pause(1000).type("1").type("veskaron.example.net");
  return screen_when_script_ends(platform, machine, [&] { run_link_setup(machine, state); });
}

}  // namespace

std::vector<ReadmePicture> make_readme_pictures() {
  return {
      {"title-screen.png", title_screen()},
      {"battle-screen.png", battle_screen()},
      {"link-setup.png", link_setup_screen()},
  };
}

}  // namespace vesk
