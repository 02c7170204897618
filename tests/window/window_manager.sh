#!/usr/bin/env bash
# Under a window manager that frames each window with a title bar (openbox): the window keeps
# its place and size when one program hands over to the next, VESKARON to VESKSOLO and the
# window probe to itself again and again, also when it hands over while fullscreen.
# Without openbox the check is skipped (exit 77), except on CI, where that is a failure.
set -uo pipefail
bin=$1

source "$(dirname "$0")/window_session.bash"
require_tools "run tools/install-dependencies --for-tests" openbox xwininfo xprop
start_virtual_display

# The window manager, with its own settings folder so that nobody's own settings count.
mkdir -p "$work/home"
HOME="$work/home" openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
stop_window_manager() {
  kill "$wm_pid" 2>/dev/null || true
  stop_virtual_display
}
trap stop_window_manager EXIT
for _ in $(seq $((100 * window_patience))); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "openbox did not start"
  cat "$work/openbox.log"
  exit 1
fi

# client_geometry: where $window's own area is on the screen, and its size: "X,Y WIDTHxHEIGHT".
client_geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x "," y " " w "x" h }'
}

# settled_geometry: client_geometry once the window manager has finished placing the window.
settled_geometry() {
  local last="" now
  for _ in $(seq $((30 * window_patience))); do
    now=$(client_geometry)
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.2
  done
  echo "$last"
}

# The frame has a title bar: without one there is nothing to keep from piling up.
expect_title_bar() {
  local extents
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
  local top
  top=$(cut -d, -f3 <<<"$extents" | tr -d ' ')
  if [ -z "$top" ] || [ "$top" -le 0 ]; then
    echo "openbox gave the window no title bar (frame extents '$extents')"
    exit 1
  fi
}

# probe_hand_over: "r" makes the probe start a fresh copy of itself, which says "ready" once
# its window is open (the X server may give the new window the old one's id).
probe_hand_over() {
  local readies
  readies=$(grep -c '^ready$' "$work/window_probe.out")
  send_keys r
  for _ in $(seq $((100 * window_patience))); do
    [ "$(grep -c '^ready$' "$work/window_probe.out")" -gt "$readies" ] && break
    sleep 0.1
  done
  wait_for_window window_probe
}

# expect_kept BEFORE WHAT: the new window's own area is where and as large as BEFORE.
expect_kept() {
  local after
  after=$(settled_geometry)
  if [ "$after" != "$1" ]; then
    echo "$2: the window moved from $1 to $after"
    exit 1
  fi
}

# --- The launcher hands over to the solo game. ---
start_program VESKARON
wait_for_pixels 10 320x200 0,0=5555FF
expect_title_bar
xdotool windowmove "$window" 150 100
before=$(settled_geometry)
send_keys 1
wait_for_window VESKSOLO
expect_title_bar
expect_kept "$before" "VESKARON to VESKSOLO"
send_keys Escape
expect_exit 0

# --- Three hand-overs in a row: any shift would pile up. ---
start_program window_probe
xdotool windowsize "$window" 800 600
xdotool windowmove "$window" 90 70
before=$(settled_geometry)
for round in 1 2 3; do
  probe_hand_over
  expect_kept "$before" "hand-over $round"
done

# --- Fullscreen, handed over fullscreen, then back: the window returns to its place. ---
fullscreen="0,0 $(xdotool getdisplaygeometry | tr ' ' x)"
send_keys F11
expect_kept "$fullscreen" "going fullscreen"
probe_hand_over
expect_kept "$fullscreen" "the hand-over while fullscreen"
send_keys F11
expect_kept "$before" "leaving fullscreen after the hand-over"
send_keys Escape
expect_exit 0
echo "window manager hand-overs: ok"
