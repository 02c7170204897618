// The page's one program: VESKARON's flow, and on its hand-over VESKSOLO's or VESKLINK's in the
// same canvas, as exec does on the desktop. A program's end shows a line under the canvas, and
// a key starts the title again. Beside the picture the page shows the number to pass on while
// VESKLINK waits for a call, and why a call failed; opened by a join link (#call=NUMBER), it
// types the call for the player.

#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/errors.h"
#include "display/machine.h"
#include "display/web/web_platform.h"
#include "game/vesksolo.h"
#include "launcher/launcher.h"
#include "link/transport/built_in_modem_port.h"
#include "link/transport/port_settings.h"
#include "link/vesklink.h"
#include "web/origin_socket.h"
#include "web/page_status.h"
#include "web/websocket_network.h"

extern "C" {
// The page's own side (web/page_library.js); every call returns at once.
// Shows the number to pass on beside the picture, with its Copy and Share; "" hides it.
void vesk_page_show_number(const char* digits);
// Shows why a call failed beside the picture, until the next key; "" hides it.
void vesk_page_show_reason(const char* reason);
// The number the page's address asks it to call (after "#call=", decoded) into `text`, which
// has room for `size` bytes: 1 when the address holds one, else 0.
int vesk_page_join_link(char* text, int size);
}

namespace {

struct PageProgram {
  std::string_view name;
  int (*flow)(vesk::Machine& machine);
};

const std::array kPrograms = {
    PageProgram{"VESKARON", [](vesk::Machine& machine) { return vesk::run_launcher(machine); }},
    PageProgram{"VESKSOLO", [](vesk::Machine& machine) { return vesk::run_vesksolo(machine); }},
    PageProgram{"VESKLINK", [](vesk::Machine& machine) { return vesk::run_vesklink(machine); }},
};

const PageProgram* program_named(std::string_view name) {
  for (const PageProgram& program : kPrograms) {
    if (program.name == name) {
      return &program;
    }
  }
  return nullptr;
}

// COM1 is the built-in modem, which meets through the service of the page's own origin: "AT S0
// = 1" registers there for a number, and a number is dialled through it; the page reaches
// nothing else, so any other dial string finds no carrier. COM2 and serial devices do not
// exist in a page.
std::unique_ptr<vesk::LinkPort> open_page_link_port(int number, vesk::PortClock clock) {
  if (number != 1) {
    throw vesk::ProgramError(vesk::kDeviceUnavailable, "NO LINK PORT " + std::to_string(number));
  }
  return vesk::make_built_in_modem_port(
      std::move(clock), vesk::kDefaultModemPort,
      std::make_unique<vesk::WebSocketNetwork>(vesk::open_origin_socket),
      vesk::kPageServiceAddress);
}

// Runs one program to its end; the name of the program it handed over to, if it did.
std::optional<std::string> run_page_program(vesk::WebPlatform& platform,
                                            const PageProgram& program) {
  vesk_page_show_number("");
  vesk::Machine machine(platform);
  platform.begin_program(program.name);
  std::optional<std::string> next;
  try {
    program.flow(machine);
  } catch (const vesk::ProgramHandOver& hand_over) {
    next = hand_over.name;
  } catch (const vesk::ProgramExit&) {  // NOLINT(bugprone-empty-catch): an ordinary end
  } catch (const vesk::ProgramError& error) {
    // Only a failure inside a program's own error report gets this far.
    std::fprintf(stderr, "ERROR %d: %s\n", error.number(), error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ERROR: %s\n", error.what());
  }
  platform.end_program();
  if (!next) {
    platform.wait_for_restart();
  }
  return next;
}

// What the modem says beside the picture: its number while it waits, why a call failed.
void show_beside_picture(std::string_view status) {
  const vesk::PageStatus shown = vesk::page_status_of(status);
  vesk_page_show_number(shown.kind == vesk::PageStatusKind::number ? shown.text.c_str() : "");
  if (shown.kind == vesk::PageStatusKind::failure) {
    vesk_page_show_reason(shown.text.c_str());
  }
}

// Opened by a join link, the page types what a player would: the modem game, COM1, "MAKE THE
// CALL", the number and Enter.
void type_the_join_link(vesk::WebPlatform& platform) {
  std::array<char, 64> link{};
  if (vesk_page_join_link(link.data(), static_cast<int>(link.size())) == 0) {
    return;
  }
  const std::string number = vesk::join_link_number(link.data());
  if (number.empty()) {
    vesk_page_show_reason("this link names no number to call");
    return;
  }
  std::vector<vesk::WebPlatform::KeyForPlayer> keys = {
      {"VESKARON", "2"}, {"VESKLINK", "1"}, {"VESKLINK", "1"}};
  for (const char digit : number) {
    keys.push_back({"VESKLINK", std::string(1, digit)});
  }
  keys.push_back({"VESKLINK", "\r"});
  platform.type_for_player(std::move(keys), "calling " + vesk::grouped_number(number) +
                                                " for you, as the link asks; any key takes over");
}

// What the page adds around the programs: the panels beside the picture and the join link. If
// that fails (out of memory), the page still plays, on its title as ever.
void set_up_around_the_programs(vesk::WebPlatform& platform) {
  try {
    platform.listen_to_status(show_beside_picture);
    type_the_join_link(platform);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ERROR: %s\n", error.what());
  }
}

}  // namespace

int main() {
  vesk::WebPlatform platform([](std::string_view name) { return program_named(name) != nullptr; },
                             open_page_link_port);
  set_up_around_the_programs(platform);
  const PageProgram* program = program_named("VESKARON");
  for (;;) {
    const std::optional<std::string> next = run_page_program(platform, *program);
    program = program_named(next.value_or("VESKARON"));
  }
}
