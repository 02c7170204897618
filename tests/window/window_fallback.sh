#!/usr/bin/env bash
# A VESK_WINDOW the desktop cannot show, or the window system will not make, or that is no
# placement at all: the default window opens all the same, and standard error says why.
set -uo pipefail
bin=$1
source "$(dirname "$0")/window_session.bash"

# window_size: the size of $window's own area, as WIDTHxHEIGHT.
window_size() {
  xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'
}

# expect_default_window SETTING SIZE REASON: the probe started with VESK_WINDOW=SETTING opens
# a SIZE window, says REASON (a pattern) on standard error, and ends with 0 on Esc.
expect_default_window() {
  local setting=$1 size=$2 reason=$3
  VESK_WINDOW=$setting start_program "${program:-window_probe}"
  local got
  got=$(window_size)
  if [ "$got" != "$size" ]; then
    echo "VESK_WINDOW=$setting: the window is $got, expected the default $size"
    exit 1
  fi
  local said
  said=$(cat "$work/${program:-window_probe}.err")
  # shellcheck disable=SC2053 # the reason is a pattern
  if [[ $said != $reason"; the default window opens instead" ]]; then
    echo "VESK_WINDOW=$setting: standard error says '$said', expected the reason"
    exit 1
  fi
  send_keys Escape
  expect_exit 0
}

start_virtual_display
for program in window_probe VESKARON; do
  expect_default_window 0,0,30000,30000,0 1280x960 \
    "VESK_WINDOW=0,0,30000,30000,0: a window of 30000 x 30000 is larger than the desktop (1280 x 1024)"
done
program=window_probe
expect_default_window 100,100,2000,900,1 1280x960 \
  "VESK_WINDOW=100,100,2000,900,1: a window of 2000 x 900 is larger than the desktop (1280 x 1024)"
expect_default_window 9000,9000,800,600,0 1280x960 \
  "VESK_WINDOW=9000,9000,800,600,0: that place lies on no display"
expect_default_window 1280x960 1280x960 \
  "VESK_WINDOW=1280x960 is not x,y,width,height,fullscreen for a window of at least 320 x 240"
# A place that serves opens as asked, and nothing is said.
VESK_WINDOW=30,20,800,600,0 start_program window_probe
[ "$(window_size)" = "800x600" ] || { echo "VESK_WINDOW=30,20,800,600,0: the window is $(window_size)"; exit 1; }
[ -s "$work/window_probe.err" ] && { echo "a window that fits: '$(cat "$work/window_probe.err")'"; exit 1; }
send_keys Escape
expect_exit 0
stop_virtual_display

# A desktop wider than the widest window SDL makes: the desktop could show the window asked
# for, but the window system refuses it; the default window is the largest 4:3 that fits.
start_virtual_display 17000x700
expect_default_window 0,0,16500,600,0 868x651 \
  "The window VESK_WINDOW asked for could not be opened (?*)"
echo "window fallback: ok"
