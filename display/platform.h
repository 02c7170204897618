#pragma once
// The seam to the outside world. Everything a program does beyond drawing on its in-memory
// screen passes through here: presenting the screen, keys, the clock, tones, program start and
// the link port.
// Two implementations: the SDL2 backend for players, the headless backend for tests.

#include <memory>
#include <string>
#include <string_view>

#include "display/link_port.h"
#include "display/screen.h"

namespace vesk {

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The screen that is shown; the platform presents it whenever the program polls or waits.
  virtual void attach_screen(const Screen& screen) = 0;
  // Opens the display on the first switch to a screen mode; throws ProgramError(5) when no
  // graphics display can be had. Later calls do nothing.
  virtual void open_display() = 0;
  virtual bool display_open() const = 0;

  // The oldest waiting key text, or "" at once when none is waiting. Keeps the window alive.
  virtual std::string read_key() = 0;
  // The local time of day. Keeps the window alive, so loops that only read the clock do too.
  virtual TimeOfDay time_of_day() = 0;
  // Gives the processor away for a moment inside a busy loop, keeping the window alive.
  virtual void idle() = 0;

  // Appends one tone to the background queue, waiting for room while the queue is full.
  virtual void queue_tone(int frequency_hz, float duration_ticks) = 0;
  // Waits until every queued tone has sounded (the speaker's foreground mode).
  virtual void wait_for_tones() = 0;

  // Ends this program and starts the named one, found by `find_program`. Throws
  // ProgramError(53) when it cannot be found or started; otherwise does not return.
  [[noreturn]] virtual void start_program(std::string_view name) = 0;

  // The program is about to end on a text screen that carries a message: keep it readable
  // until a key is pressed or the window is closed, and echo its text (stdout or stderr).
  virtual void show_last_words(const Screen& screen) = 0;

  // What the program is doing beyond what its screen shows, for the window's title ("NAME -
  // message"); empty takes it away. The screen itself never changes for it. The open link
  // port's status comes here by itself.
  virtual void show_status(std::string_view message) = 0;

  // Monotonic milliseconds since the platform began: every duration is measured on it, never
  // on the time of day.
  virtual double elapsed_ms() = 0;

  // Opens link port `number` (1 or 2) once; from then on every pump (key poll, idle, clock
  // read, tone wait) services it, so bytes arrive whatever the program does. Throws
  // ProgramError 68 when there is no such port. A second call hands out the open port.
  LinkPort& open_link_port(int number);
  LinkPort* link_port() { return port_.get(); }
  // Closes the open port, if any (its close hangs up); nothing more is written to it.
  void close_link_port();
  // While on, a pump that finds the carrier dropped throws LineLost.
  void watch_carrier(bool on) { watching_carrier_ = on; }

 protected:
  // Builds port `number` for this platform, or throws ProgramError 68.
  virtual std::unique_ptr<LinkPort> make_link_port(int number) = 0;
  // What a port needs of this platform: its clock, and a pause that keeps the window alive.
  PortClock port_clock();
  // Called by every pump of the backend.
  void service_link_port();

 private:
  // Passes the port's status on to the title when it has changed.
  void forward_port_status();

  std::unique_ptr<LinkPort> port_;
  // The port's status as last passed on.
  std::string port_status_;
  bool watching_carrier_ = false;
  bool servicing_ = false;
};

}  // namespace vesk
