#pragma once
// The platform for the page: the screen in a canvas with the sharp 4:3 picture, keys from the
// browser's keyboard events, the tones through Web Audio, the browser's wall clock. Every wait
// gives the browser its turn (Asyncify's sleep), so the page never freezes and never spins.
// A program start cannot replace the process here: it unwinds out of the running program's
// flow (ProgramHandOver), and the page's main starts the next one in the same canvas.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/platform.h"

namespace vesk {

// Thrown by `start_program` once the named program exists: the running program has ended and
// the page's main starts `name`. Deliberately not a std::exception, so that no error trap
// catches it.
struct ProgramHandOver {
  std::string name;
};

// Builds link port `number`; throws ProgramError 68 when there is none.
using WebLinkPortOpener = std::function<std::unique_ptr<LinkPort>(int number, PortClock clock)>;
// Whether the page has a program of this name.
using WebProgramLookup = std::function<bool(std::string_view name)>;

class WebPlatform : public Platform {
 public:
  WebPlatform(WebProgramLookup has_program, WebLinkPortOpener port_opener);
  ~WebPlatform() override;

  // --- The page's main. ---
  // A program begins: its name goes to the tab's title, typed keys meant for the last are gone.
  void begin_program(std::string_view name);
  // The running program is over: its tones stop, its link port closes.
  void end_program();
  // The line under the canvas says the program has ended until a key is pressed.
  void wait_for_restart();
  // Types keys for the player: each once `program` runs and polls for a key with none waiting,
  // as a player would type them at its prompts. `notice` stays on the line under the canvas
  // meanwhile. The player's own first key ends it, and what is left is never typed.
  struct KeyForPlayer {
    std::string program;
    std::string key;
  };
  void type_for_player(std::vector<KeyForPlayer> keys, std::string_view notice);
  // Hears every status the running program's platform is told (show_status), after the line
  // under the canvas has it.
  void listen_to_status(std::function<void(std::string_view)> listener);

  // --- Platform. ---
  void attach_screen(const Screen& screen) override;
  void open_display() override;
  bool display_open() const override;
  std::string read_key() override;
  TimeOfDay time_of_day() override;
  void idle() override;
  void queue_tone(int frequency_hz, float duration_ticks) override;
  void wait_for_tones() override;
  [[noreturn]] void start_program(std::string_view name) override;
  void show_last_words(const Screen& screen) override;
  void show_status(std::string_view message) override;
  double elapsed_ms() override;

 protected:
  std::unique_ptr<LinkPort> make_link_port(int number) override;

 private:
  // Takes the browser's news (keys, size, requests), shows what changed, feeds the sound and
  // services the link port. Never waits.
  void pump();
  // Gives the browser its turn for about `milliseconds`.
  void yield_to_browser(int milliseconds);
  // Waits, pumping, until a key is pressed from now on.
  void wait_for_key_press();
  // Tells the page whether a call is up, and says on the line under the canvas at once when
  // its connection is lost, though the screen shows it only at the program's next read.
  void note_link_state();
  // The next key typed for the player, when its time has come.
  void type_next_key_for_player();

  struct State;
  std::unique_ptr<State> state_;
  WebProgramLookup has_program_;
  WebLinkPortOpener port_opener_;
};

}  // namespace vesk
