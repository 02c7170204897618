#!/usr/bin/env bash
# The launcher's "2" hands over to VESKLINK in its own window: the set-up screen on the text
# screen, then Esc at the port question ends it.
set -uo pipefail
bin=$1
source "$(dirname "$0")/window_session.bash"
start_virtual_display

white=FFFFFF; yellow=FFFF55; black=000000

start_program VESKARON
wait_for_pixels 10 320x200 0,0=5555FF
send_keys 2
wait_for_window VESKLINK
# Text cells are 8 x 16 pixels: "T" of row 4 column 6 in white, "W" of row 6 column 11 and
# "P" of row 19 column 30 in yellow.
wait_for_pixels 10 640x400 41,50=$white 81,84=$yellow 233,292=$yellow 0,0=$black
send_keys 3 Return
screenshot
expect_pixels 640x400 81,84=$yellow
send_keys Escape
expect_exit 0
echo "link set-up in a window: ok"
