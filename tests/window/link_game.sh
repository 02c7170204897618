#!/usr/bin/env bash
# Two VESKLINK programs play over their built-in modems on this machine: one answers, one dials
# it; a whole game by keys, the end screens of both sides, "Y" on both opening game 2 from the
# other side, then one side killed while the other awaits its shot.
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_session.bash"
source "$here/two_programs.bash"
source "$here/held_ports.bash"
start_virtual_display
trap stop_sides EXIT

white=FFFFFF; yellow=FFFF55; red=AA0000; black=000000

hold_port answerer
port=${held_port[answerer]}
start_side answerer VESKLINK VESK_MODEM_PORT="$port"
start_side caller VESKLINK VESK_MODEM_PORT="$port"

# The answerer: port 1, receive the call.
keys_to answerer 1
wait_for_side_pixels answerer 10 640x400 233,292=$yellow 235,166=$yellow
keys_to answerer 2
# The caller: port 1, make the call to the answerer's port.
keys_to caller 1
wait_for_side_pixels caller 10 640x400 235,166=$yellow
keys_to caller 1
for key in 1 2 7 period 0 period 0 period 1 colon $(echo "$port" | sed 's/./& /g') Return; do
  keys_to caller "$key"
done

# Both place their fleets along rows A to E with the sound off; the caller opens the game.
for side in answerer caller; do
  wait_for_side_pixels $side 20 320x200 0,6=$black 257,22=$white
  keys_to $side s a 0 b 0 c 0 d 0 e 0
done
wait_for_side_pixels caller 20 320x200 253,75=$white

# The caller sinks the answerer's fleet; the answerer fires at water in between.
hits=(a0 a1 a2 a3 a4 b0 b1 b2 b3 c0 c1 c2 d0 d1 e0)
misses=(j0 j1 j2 j3 j4 j5 j6 j7 j8 j9 i0 i1 i2 i3)
for turn in $(seq 0 14); do
  wait_for_side_pixels caller 20 320x200 253,75=$white
  keys_to caller "${hits[$turn]:0:1}" "${hits[$turn]:1:1}"
  if [ "$turn" -lt 14 ]; then
    wait_for_side_pixels answerer 20 320x200 253,75=$white
    keys_to answerer "${misses[$turn]:0:1}" "${misses[$turn]:1:1}"
  fi
done

# The win line on the caller ("ENEMY FLEET DESTROYED..."), the defeat line on the answerer
# ("YOUR FLEET DESTROYED..."), told apart where their first words differ, and the caller's
# ships shown to the answerer in yellow letters (its carrier's "C" at A0); then "Y" on both.
wait_for_side_pixels caller 30 320x200 33,185=$red 38,185!=$red
wait_for_side_pixels answerer 30 320x200 38,185=$red 33,185!=$red 104,19=$yellow 105,17=$yellow
keys_to answerer y
keys_to caller y
# Game 2: both place again; this time the answerer opens.
for side in answerer caller; do
  wait_for_side_pixels $side 20 320x200 0,6=$black 257,22=$white
  keys_to $side s a 0 b 0 c 0 d 0 e 0
done
wait_for_side_pixels answerer 20 320x200 253,75=$white

# The answerer vanishes while the caller awaits its shot: the caller loses the line.
kill -9 "${side_pid[answerer]}"
unset 'side_pid[answerer]'
wait_for_side_pixels caller 15 640x400 1,4=$yellow
keys_to caller x
expect_side_exit caller 1
echo "two linked games in windows: ok"
