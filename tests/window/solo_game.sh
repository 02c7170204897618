#!/usr/bin/env bash
# VESKSOLO in a real window: keys with Alt and Ctrl ignored, a level, a fleet, a shot, quitting
# and leaving, all by keys sent to the window, with F12 screenshots checked at the screen's own
# coordinates.
set -uo pipefail
bin=$1
source "$(dirname "$0")/window_session.bash"
start_virtual_display

white=FFFFFF; light_blue=5555FF; red=AA0000; light_cyan=55FFFF; light_red=FF5555; blue=0000AA

start_program VESKSOLO
# The light-blue screen under the white skill-level box.
wait_for_pixels 10 320x200 0,0=$light_blue 319,199=$light_blue 71,2=$white 248,50=$white

# Alt+Q and Ctrl+Q are not "Q": the game neither quits nor takes them for anything.
send_keys alt+q ctrl+q Alt_R+q
sleep 0.5
if ! kill -0 "$program_pid" 2>/dev/null; then
  echo "Alt+Q or Ctrl+Q ended the game"
  exit 1
fi
wait_for_pixels 5 320x200 71,2=$white 248,50=$white

send_keys 3
# The battle screen: level digit "3" pen point, the A0 points' rings on both boards.
wait_for_pixels 10 320x200 300,58=$light_red 107,20=$light_cyan 101,113=$light_cyan 319,30=$white

# Hide the fleet along rows A to E; the computer then hides its own and the battle begins.
send_keys a 0 b 0 c 0 d 0 e 0
# "ENEMY FLEET" in red at the top left, then the player's turn sign ("Y" of YOUR TURN).
wait_for_pixels 40 320x200 0,6=$red 253,75=$white

# A shot at J9: both labels echo red, then the shot is marked and the labels restored.
send_keys j 9
wait_for_pixels 15 320x200 207,101!=000000
screenshot
send_keys q
# Quitting: the question in red on the blue strip.
wait_for_pixels 10 320x200 110,191=$red 33,185=$blue
send_keys n
expect_exit 0
echo "solo game in a window: ok"
