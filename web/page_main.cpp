// The page's one program: VESKARON's flow, and on its hand-over VESKSOLO's or VESKLINK's in the
// same canvas, as exec does on the desktop. A program's end shows a line under the canvas, and
// a key starts the title again.

#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "display/errors.h"
#include "display/machine.h"
#include "display/web/web_platform.h"
#include "game/vesksolo.h"
#include "launcher/launcher.h"
#include "link/transport/built_in_modem_port.h"
#include "link/transport/port_settings.h"
#include "link/vesklink.h"
#include "web/origin_socket.h"
#include "web/websocket_network.h"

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

}  // namespace

int main() {
  vesk::WebPlatform platform([](std::string_view name) { return program_named(name) != nullptr; },
                             open_page_link_port);
  const PageProgram* program = program_named("VESKARON");
  for (;;) {
    const std::optional<std::string> next = run_page_program(platform, *program);
    program = program_named(next.value_or("VESKARON"));
  }
}
