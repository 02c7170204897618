#!/usr/bin/env bash
# VESKARON in a real window: the title screen's pixels outside the lettering, "1" handing over
# to VESKSOLO in its own window, and a second run left with Esc.
set -uo pipefail
bin=$1
source "$(dirname "$0")/window_session.bash"
start_virtual_display

light_blue=5555FF; black=000000; white=FFFFFF; yellow=FFFF55; light_green=55FF55

start_program VESKARON
# Frames and the fill around them, the frame insides, the version line and the menu.
wait_for_pixels 10 320x200 0,0=$light_blue 319,199=$light_blue 70,9=$light_blue \
  245,49=$light_blue 30,57=$light_blue 160,110=$light_blue 90,125=$light_blue \
  48,165=$light_blue 268,182=$light_blue \
  71,10=$black 244,48=$black 31,58=$black 289,96=$black 91,126=$black 49,166=$black \
  110,130=$yellow 193,137=$white 84,15=$white 88,21=$white 99,15=$light_green 88,32=$white

send_keys 1
# The solo game opens its own window: light blue under the white skill-level box.
wait_for_window VESKSOLO
wait_for_pixels 10 320x200 0,0=$light_blue 71,2=$white
send_keys Escape
expect_exit 0

start_program VESKARON
wait_for_pixels 10 320x200 0,0=$light_blue
send_keys x F1 Escape
expect_exit 0
echo "launcher in a window: ok"
