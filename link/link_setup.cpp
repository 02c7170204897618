#include "link/link_setup.h"

#include <optional>
#include <string>

#include "display/key_buffer.h"
#include "display/palette.h"
#include "link/phone_number_editor.h"

namespace vesk {
namespace {

constexpr char kEscapeKey = 27;
constexpr int kBlinkingWhite = 16 + kWhite;
// How long the modem has for its first reply after "AT Z".
constexpr double kModemReplyMs = 10'000;
// The silence after "+++" before a real modem's next command: its guard time (one second),
// the 100 ms that "+++" takes on the line at 300 bit/s, and room to spare.
constexpr double kEscapeGuardWaitMs = 1'500;
// The collector keeps only its latest letters: "CONNECT" can only newly appear at its end, and
// a line that never spells it must not grow it (and the search through it) without end.
constexpr std::size_t kCollectorLength = kItemLength;

constexpr int kPromptRow = 16;
constexpr int kExitRow = 19;
constexpr std::string_view kExitText = "PRESS [ESC] TO EXIT";

bool is_escape(const std::string& key) {
  return key.size() == 1 && key.front() == kEscapeKey;
}

// Polls until the key is "1", "2" or Esc.
std::string read_menu_key(Machine& machine) {
  for (;;) {
    std::string key = machine.read_key();
    if (key == "1" || key == "2" || is_escape(key)) {
      return key;
    }
  }
}

void write_at(Screen& screen, int row, int column, std::string_view text, bool line_end) {
  screen.locate(row, column);
  screen.print_text(text, line_end);
}

void write_setup_screen(Screen& screen) {
  screen.set_colour(kWhite);
  screen.clear_screen();
  write_at(screen, 4, 6, "This program requires a HAYES compatible modem.  Turn modem on now!",
           true);
  screen.set_colour(kYellow);
  write_at(screen, 6, 11, "WHICH COMMUNICATIONS PORT IS YOUR MODEM ATTACHED? (1 OR 2)", true);
  write_at(screen, kExitRow, 30, kExitText, false);
}

// The modem's first line after "AT Z", or nothing when none came in time.
std::optional<std::string> read_first_reply(Machine& machine, LinkLine& line) {
  const double deadline = machine.platform().elapsed_ms() + kModemReplyMs;
  std::string reply;
  bool after_line_feed = false;
  while (machine.platform().elapsed_ms() < deadline) {
    if (line.waiting() == 0) {
      machine.idle();
      continue;
    }
    const std::string byte = line.take(1);
    if (byte.empty()) {
      continue;
    }
    if (byte.front() == kCarriageReturn && !after_line_feed) {
      return reply;
    }
    after_line_feed = byte.front() == kLineFeed;
    if (byte.front() != kCarriageReturn && reply.size() < kItemLength) {
      reply += byte;
    }
  }
  return std::nullopt;
}

int end_with_modem_not_responding(Machine& machine) {
  Screen& screen = machine.screen;
  screen.set_colour(kYellow);
  screen.clear_screen();
  screen.print_text("MODEM NOT RESPONDING...", true);
  machine.platform().close_link_port();
  machine.show_last_words();
  return 1;
}

int end_cleared(Machine& machine) {
  machine.screen.clear_screen();
  machine.platform().close_link_port();
  return 0;
}

// The call menu. A phone number long enough to wrap left its echo on the rows below the
// prompt row, over the exit line; those rows are cleared and the exit line written again.
void write_call_menu(Screen& screen, int last_prompt_row) {
  write_at(screen, kPromptRow, 24, std::string(57, ' '), false);
  for (int row = kPromptRow + 1; row <= last_prompt_row; ++row) {
    write_at(screen, row, 1, std::string(kTextColumns, ' '), false);
  }
  screen.set_colour(kYellow);
  if (last_prompt_row >= kExitRow) {
    write_at(screen, kExitRow, 30, kExitText, false);
  }
  write_at(screen, 11, 30, "1) MAKE THE CALL", false);
  write_at(screen, 13, 30, "2) RECEIVE THE CALL", false);
}

// Abandons a call or a wait: "+++" and a line end, then "AT Z" and a line end. A real modem
// takes "+++" as its escape only when its guard time of silence follows, so there the bytes
// after it wait, and what arrives meanwhile (its answers to the escape) is read and dropped.
void hang_up(Machine& machine, LinkLine& line) {
  if (!line.port().escape_needs_guard_time()) {
    line.write("+++", true);
    line.write("AT Z", true);
    return;
  }
  line.write("+++", false);
  const double resume_ms = machine.platform().elapsed_ms() + kEscapeGuardWaitMs;
  while (machine.platform().elapsed_ms() < resume_ms) {
    line.take(line.waiting());
    machine.idle();
  }
  line.write("", true);
  line.write("AT Z", true);
}

enum class CallOutcome { connected, back_to_menu };

// Waits for "CONNECT" in the modem's output, passing typed keys on to the modem.
CallOutcome wait_for_connection(Machine& machine, LinkState& state, LinkLine& line) {
  for (;;) {
    const std::string key = machine.read_key();
    if (is_escape(key)) {
      hang_up(machine, line);
      state.opening_flag = kOtherSideOpens;
      return CallOutcome::back_to_menu;
    }
    if (!key.empty()) {
      line.write(key, false);
    }
    state.last_read_text = line.take(line.waiting());
    const std::string& text = state.last_read_text;
    if (text.size() == 1 && std::string_view("CONET").find(text.front()) != std::string::npos) {
      state.connect_collector += text;
      if (state.connect_collector.size() > kCollectorLength) {
        state.connect_collector.erase(0, state.connect_collector.size() - kCollectorLength);
      }
    }
    if (state.connect_collector.find("CONNECT") != std::string::npos) {
      return CallOutcome::connected;
    }
  }
}

}  // namespace

std::optional<int> run_link_setup(Machine& machine, LinkState& state) {
  Screen& screen = machine.screen;
  machine.set_screen_mode(7);
  machine.set_screen_mode(0);
  machine.set_text_width(kTextColumns);
  write_setup_screen(screen);

  const std::string port_key = read_menu_key(machine);
  if (is_escape(port_key)) {
    screen.clear_screen();
    return 0;
  }
  LinkLine line(machine, machine.platform().open_link_port(port_key == "1" ? 1 : 2));
  line.write("AT Z", true);
  const auto reply = read_first_reply(machine, line);
  const std::string answer = reply ? to_upper(*reply) : std::string();
  if (!reply || (answer != "0" && answer != "OK" && answer != "AT Z")) {
    return end_with_modem_not_responding(machine);
  }

  int last_prompt_row = kPromptRow;
  for (;;) {
    write_call_menu(screen, last_prompt_row);
    last_prompt_row = kPromptRow;
    const std::string key = read_menu_key(machine);
    if (is_escape(key)) {
      return end_cleared(machine);
    }
    if (key == "1") {
      state.opening_flag = kThisSideOpens;
      screen.set_colour(kYellow);
      write_at(screen, kPromptRow, 25, "ENTER PHONE NUMBER: ", false);
      screen.set_colour(kWhite);
      const Point echo_start = screen.text_cursor();
      const auto number = read_phone_number(machine);
      if (!number) {
        // Esc at the prompt abandons the call before anything reached the modem.
        last_prompt_row = kTextRows;
        state.opening_flag = kOtherSideOpens;
        continue;
      }
      last_prompt_row = last_echo_row(echo_start.y, echo_start.x, number->size());
      if (!number->empty() && to_upper(number->substr(0, 1)) == "A") {
        state.opening_flag = kOtherSideOpens;
        line.write(*number, true);
      } else {
        line.write("AT DT " + *number, true);
      }
    } else {
      line.write("AT S0 = 1", true);
      screen.set_colour(kBlinkingWhite);
      write_at(screen, kPromptRow, 30, "WAITING FOR CALL...", false);
      screen.set_colour(kWhite);
    }
    if (wait_for_connection(machine, state, line) == CallOutcome::connected) {
      break;
    }
  }

  // The rest of the connect line: nothing after a bare "CONNECT", a speed after a longer one.
  state.last_read_text = line.read_line();
  // With the built-in modem the side that dialled opens, whatever was typed.
  switch (line.port().call_direction()) {
    case CallDirection::dialled:
      state.opening_flag = kThisSideOpens;
      break;
    case CallDirection::answered:
      state.opening_flag = kOtherSideOpens;
      break;
    case CallDirection::unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace vesk
