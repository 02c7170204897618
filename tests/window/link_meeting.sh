#!/usr/bin/env bash
# Two VESKLINK programs meet by number through a veskaron-meet on this machine's loopback
# address, both with VESK_MEETING pointing at it, and play a whole game by keys: the answerer's
# window title shows its number, the caller dials it, the caller opens and sinks the answerer's
# fleet, and "N" on both ends both programs. Three pairs at once, on one service: named by its
# IPv4 address, by "localhost", and by "[::1]" (that pair left out, and said, where the machine
# has no IPv6 loopback).
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_session.bash"
source "$here/two_programs.bash"
source "$here/held_ports.bash"
start_virtual_display

stop_meeting() {
  if [ -n "${meet_pid:-}" ]; then
    kill "$meet_pid" 2>/dev/null || true
    wait "$meet_pid" 2>/dev/null || true
  fi
  stop_sides
}
trap stop_meeting EXIT

# In a pair's own subshell: its programs end with it, however it ends.
stop_pair() {
  local side
  for side in "${!side_pid[@]}"; do
    kill "${side_pid[$side]}" 2>/dev/null || true
  done
}

white=FFFFFF; yellow=FFFF55; red=AA0000; black=000000
# The "W" of "WAITING FOR CALL..." while it blinks on, and the yellow of the call menu.
waiting_for_call=(640x400 233,244=$white 235,166=$yellow)

ipv6=yes
python3 -c 'import socket; socket.socket(socket.AF_INET6).bind(("::1", 0))' 2>/dev/null || ipv6=no

# One port for both loopback addresses, held on every address, so that the one service takes
# both.
hold_port service
port=${held_port[service]}
binds=(--bind 127.0.0.1)
[ "$ipv6" = yes ] && binds+=(--bind ::1)
"$bin/veskaron-meet" --port "$port" "${binds[@]}" 2>"$work/meet.err" &
meet_pid=$!
for tries in $(seq $((50 * window_patience))); do
  [ "$(grep -c 'listening on' "$work/meet.err" 2>/dev/null)" -ge $((${#binds[@]} / 2)) ] && break
  sleep 0.1
done
grep -q 'listening on' "$work/meet.err" || { echo "veskaron-meet did not start"; cat "$work/meet.err"; exit 1; }

# meet_and_play SERVICE: one whole game between two programs with VESK_MEETING=SERVICE.
meet_and_play() {
  trap stop_pair EXIT
  local service=$1 answerer=answerer-$2 caller=caller-$2 number title key
  start_side "$answerer" VESKLINK VESK_MEETING="$service"
  start_side "$caller" VESKLINK VESK_MEETING="$service"

  # The answerer: port 1, receive the call; the screen waits as ever, the title has the number.
  keys_to "$answerer" 1
  wait_for_side_pixels "$answerer" 10 640x400 233,292=$yellow 235,166=$yellow
  keys_to "$answerer" 2
  wait_for_side_pixels "$answerer" 10 "${waiting_for_call[@]}"
  wait_for_title "$answerer" 10 '^VESKLINK - your number is [0-9]{6}$'
  title=$(xdotool getwindowname "${side_window[$answerer]}")
  number=${title##* }
  grep -q "answerer $number registered" "$work/meet.err" ||
    { echo "the service did not register $number"; cat "$work/meet.err"; exit 1; }
  grep -q "modem: your number is $number" "$work/$answerer/err" ||
    { echo "$answerer did not say its number"; cat "$work/$answerer/err"; exit 1; }

  # The caller: port 1, make the call, the number.
  keys_to "$caller" 1
  wait_for_side_pixels "$caller" 10 640x400 235,166=$yellow
  keys_to "$caller" 1
  for key in $(echo "$number" | sed 's/./& /g') Return; do
    keys_to "$caller" "$key"
  done

  # Both place their fleets along rows A to E with the sound off; the caller opens the game.
  for side in "$answerer" "$caller"; do
    wait_for_side_pixels "$side" 20 320x200 0,6=$black 257,22=$white
    keys_to "$side" s a 0 b 0 c 0 d 0 e 0
  done
  grep -q "call $number joined" "$work/meet.err" ||
    { echo "the service joined no call to $number"; cat "$work/meet.err"; exit 1; }

  # The caller sinks the answerer's fleet; the answerer fires at water in between.
  local hits=(a0 a1 a2 a3 a4 b0 b1 b2 b3 c0 c1 c2 d0 d1 e0)
  local misses=(j0 j1 j2 j3 j4 j5 j6 j7 j8 j9 i0 i1 i2 i3)
  local turn
  for turn in $(seq 0 14); do
    wait_for_side_pixels "$caller" 20 320x200 253,75=$white
    keys_to "$caller" "${hits[$turn]:0:1}" "${hits[$turn]:1:1}"
    if [ "$turn" -lt 14 ]; then
      wait_for_side_pixels "$answerer" 20 320x200 253,75=$white
      keys_to "$answerer" "${misses[$turn]:0:1}" "${misses[$turn]:1:1}"
    fi
  done

  # The win line on the caller, the defeat line on the answerer (told apart where their first
  # words differ); then "N" on both ends both programs.
  wait_for_side_pixels "$caller" 30 320x200 33,185=$red 38,185!=$red
  wait_for_side_pixels "$answerer" 30 320x200 38,185=$red 33,185!=$red
  keys_to "$caller" n
  keys_to "$answerer" n
  expect_side_exit "$caller" 0
  expect_side_exit "$answerer" 0
  unset "side_pid[$caller]" "side_pid[$answerer]"
  echo "met through $service as number $number: ok"
}

(meet_and_play "127.0.0.1:$port" ipv4) &
pairs=($!)
(meet_and_play "localhost:$port" name) &
pairs+=($!)
if [ "$ipv6" = yes ]; then
  (meet_and_play "[::1]:$port" ipv6) &
  pairs+=($!)
else
  echo "no IPv6 loopback on this machine: the [::1] game is skipped"
fi
failed=0
for pair in "${pairs[@]}"; do
  wait "$pair" || failed=1
done
if [ $failed -ne 0 ]; then
  echo "veskaron-meet said:"
  cat "$work/meet.err"
  exit 1
fi
echo "two programs met by number in windows: ok"
