#!/usr/bin/env bash
# The real window under a virtual X server: the sharp 4:3 picture, resizing, key texts and
# keys with modifiers, the window's own keys (F12 screenshots, the title saying where they
# went, the home folder when the current one is gone), the text screen, the last words'
# title, Esc, the quit request, a machine without a sound card, and the failed graphics switch
# without any display, which says nothing but the one message.
# Usage: sdl_smoke.sh BIN_FOLDER (the folder holding window_probe)
set -u

bin=$(cd "${1:?usage: sdl_smoke.sh BIN_FOLDER}" && pwd)
probe="$bin/window_probe"

source "$(dirname "$0")/require_tools.bash"
require_tools "run tools/install-dependencies --for-tests" Xvfb xdotool convert import
if [ ! -x "$probe" ]; then
  echo "FAILED: $probe is missing"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vesk-smoke.XXXXXX")
xvfb_pid=""
probe_pid=""
failures=0

cleanup() {
  [ -n "$probe_pid" ] && kill -9 "$probe_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The server picks a free display number itself and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq $((100 * window_patience))); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "FAILED: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 1
fi
display=":$(head -n 1 "$work/display")"

in_x() { DISPLAY="$display" "$@"; }

# Starts the probe in the work folder (or FOLDER, which "gone" deletes under it first), with
# SDL_AUDIODRIVER=$audio (dummy unless set) and HOME=$work/home; sets probe_pid.
start_probe() {
  local folder=${1:-$work}
  mkdir -p "$work/home"
  (cd "$folder" && { [ "${2:-}" != gone ] || rmdir "$folder"; } &&
    DISPLAY="$display" SDL_AUDIODRIVER="${audio:-dummy}" HOME="$work/home" exec "$probe" \
      >"$work/probe.out" 2>"$work/probe.err") &
  probe_pid=$!
}

title() { in_x xdotool getwindowname "$window" 2>/dev/null; }

# expect_title TEXT WHAT: the window's title within 3 s.
expect_title() {
  for _ in $(seq $((30 * window_patience))); do
    [ "$(title)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: the title is '$(title)', expected '$1'"
}

# Prints the probe's window id once it is mapped (within 10 s, times window_patience).
find_window() {
  local window=""
  for _ in $(seq $((100 * window_patience))); do
    window=$(in_x xdotool search --onlyvisible --name '^window_probe$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}

# Waits up to $1 seconds for the probe to end; sets status to its exit status (or "hung").
wait_for_probe() {
  local seconds=$1
  for _ in $(seq $((seconds * 10 * window_patience))); do
    if ! kill -0 "$probe_pid" 2>/dev/null; then
      wait "$probe_pid"
      status=$?
      probe_pid=""
      return
    fi
    sleep 0.1
  done
  kill -9 "$probe_pid" 2>/dev/null
  wait "$probe_pid" 2>/dev/null
  probe_pid=""
  status=hung
}

# wait_for_line TEXT COUNT: until the probe has printed TEXT on COUNT lines (within 10 s, times
# window_patience).
wait_for_line() {
  for _ in $(seq $((100 * window_patience))); do
    [ "$(grep -cx "$1" "$work/probe.out" 2>/dev/null)" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

wait_for_file() {
  for _ in $(seq $((100 * window_patience))); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

keys() { in_x xdotool key --delay 60 "$@"; }

# expect_pixel FILE X Y "R G B" WHAT: the pixel within 8 of each channel.
expect_pixel() {
  local file=$1 x=$2 y=$3 want=$4 what=$5 got
  got=$(convert "$file" -format \
    "%[fx:int(255*p{$x,$y}.r+0.5)] %[fx:int(255*p{$x,$y}.g+0.5)] %[fx:int(255*p{$x,$y}.b+0.5)]" \
    info: 2>/dev/null)
  read -r gr gg gb <<<"$got"
  read -r wr wg wb <<<"$want"
  if [ -z "${gb:-}" ] || [ $(((gr - wr) ** 2 > 64 || (gg - wg) ** 2 > 64 || (gb - wb) ** 2 > 64)) = 1 ]; then
    fail "$what: pixel ($x, $y) of $(basename "$file") is '$got', expected '$want'"
  fi
}

expect_size() {
  local got
  got=$(convert "$1" -format '%wx%h' info: 2>/dev/null)
  [ "$got" = "$2" ] || fail "$(basename "$1") is $got, expected $2"
}

yellow="255 255 85"
light_red="255 85 85"
light_blue="85 85 255"
black="0 0 0"

# --- The graphics screen in a window. ---
start_probe
window=$(find_window)
if [ -z "$window" ]; then
  fail "no window appeared"
  cat "$work/probe.err"
  exit 1
fi
in_x timeout 5 xdotool windowfocus --sync "$window" || in_x xdotool windowfocus "$window"
sleep 0.3

geometry=$(in_x xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1280x960" ] || fail "default window is $geometry, expected 1280x960"

# Keys for the program, with F12 (a screenshot) among them, which the program never sees.
keys a Up F1 F12 Return
if wait_for_file "$work/VESK0001.PNG"; then
  shot="$work/VESK0001.PNG"
  expect_size "$shot" 320x200
  expect_pixel "$shot" 10 10 "$yellow" "line start"
  expect_pixel "$shot" 109 10 "$yellow" "line end"
  expect_pixel "$shot" 110 10 "$black" "past the line"
  expect_pixel "$shot" 10 11 "$black" "below the line"
  expect_pixel "$shot" 0 0 "$light_red" "top left corner"
  expect_pixel "$shot" 319 199 "$light_red" "bottom right corner"
  expect_pixel "$shot" 210 160 "$light_blue" "filled box"
  expect_pixel "$shot" 221 160 "$black" "beside the box"
  expect_title "window_probe - saved VESK0001.PNG" "after F12"
else
  fail "F12 wrote no VESK0001.PNG"
fi

# The picture in the window: 1280 x 960, 4 pixels a column, 4.8 rows a line.
in_x import -window "$window" "$work/window.png" 2>/dev/null || fail "could not grab the window"
expect_size "$work/window.png" 1280x960
expect_pixel "$work/window.png" 240 50 "$yellow" "window: line"
expect_pixel "$work/window.png" 240 56 "$black" "window: below the line"
expect_pixel "$work/window.png" 1 1 "$light_red" "window: top left"
expect_pixel "$work/window.png" 1278 958 "$light_red" "window: bottom right"
expect_pixel "$work/window.png" 842 770 "$light_blue" "window: box"
expect_pixel "$work/window.png" 640 200 "$black" "window: empty middle"

# Resized to 1000 x 600 the picture is 800 x 600, centred on black.
in_x xdotool windowsize "$window" 1000 600
sleep 0.6
in_x import -window "$window" "$work/resized.png" 2>/dev/null || fail "could not grab the window"
expect_size "$work/resized.png" 1000x600
expect_pixel "$work/resized.png" 50 300 "$black" "resized: left border"
expect_pixel "$work/resized.png" 950 300 "$black" "resized: right border"
expect_pixel "$work/resized.png" 101 1 "$light_red" "resized: picture's top left"
expect_pixel "$work/resized.png" 251 31 "$yellow" "resized: line"
expect_pixel "$work/resized.png" 898 598 "$light_red" "resized: picture's bottom right"

# Hand-over by name: the probe replaces itself, and the new window opens where the old was.
in_x xdotool windowmove "$window" 50 40
sleep 0.3
keys r
if wait_for_line ready 2; then
  window=$(find_window)
  in_x timeout 5 xdotool windowfocus --sync "$window" || in_x xdotool windowfocus "$window"
  sleep 0.3
  placed=$(in_x xdotool getwindowgeometry "$window" | tr -s ' \n' ' ')
  case "$placed" in
    *"Position: 50,40 "*"Geometry: 1000x600"*) ;;
    *) fail "after the hand-over the window is '$placed', expected 1000x600 at 50,40" ;;
  esac
else
  fail "the hand-over did not start a new probe"
fi

# The text screen: F12 saves it at 640 x 400.
keys t
sleep 0.3
keys F12
if wait_for_file "$work/VESK0002.PNG"; then
  text="$work/VESK0002.PNG"
  expect_size "$text" 640x400
  first_cell=$(convert "$text" -crop 8x16+0+0 +repage -format %c histogram:info: 2>/dev/null)
  grep -q '#FFFF55' <<<"$first_cell" || fail "text: no yellow in the first cell ('W')"
  grep -q '#0000AA' <<<"$first_cell" || fail "text: no blue behind the first cell"
  blinking_cell=$(convert "$text" -crop 8x16+0+16 +repage -format %c histogram:info: 2>/dev/null)
  grep -q '#FFFFFF' <<<"$blinking_cell" || fail "text: blinking 'B' not shown in the screenshot"
  expect_pixel "$text" 639 399 "0 0 170" "text: blue to the last cell"
else
  fail "F12 wrote no VESK0002.PNG on the text screen"
fi

# Last words: the error report stays until a key is pressed, and goes to standard error.
keys e
sleep 0.6
kill -0 "$probe_pid" 2>/dev/null || fail "the error report did not wait for a key"
grep -q '^ERROR 53: PROBE FAILED ON PURPOSE$' "$work/probe.err" ||
  fail "the error report was not written to standard error"
expect_title "window_probe - press a key to close" "last words"
keys x
wait_for_probe 10
[ "$status" = "1" ] || fail "after the error report: exit status $status, expected 1"
expected_keys=$'ready\n61\n00 48\n00 3b\n0d\n72\nready\n74\n65'
[ "$(cat "$work/probe.out")" = "$expected_keys" ] ||
  fail "key texts were '$(tr '\n' '|' <"$work/probe.out")', expected '$(tr '\n' '|' <<<"$expected_keys")'"
[ -e "$work/VESK0003.PNG" ] && fail "an extra screenshot was written"

# --- The fullscreen keys are the window's own; Esc ends the probe with 0. ---
start_probe
window=$(find_window)
if [ -n "$window" ] && wait_for_line ready 1; then
  in_x timeout 5 xdotool windowfocus --sync "$window" || in_x xdotool windowfocus "$window"
  sleep 0.3
  # (Fullscreen itself needs a window manager, which this server has not got.)
  keys F11 alt+Return Escape
  wait_for_probe 10
  [ "$status" = "0" ] || fail "Esc: exit status $status, expected 0"
  [ "$(cat "$work/probe.out")" = $'ready\n1b' ] ||
    fail "F11 or Alt+Enter reached the program: '$(tr '\n' '|' <"$work/probe.out")'"
else
  fail "no window appeared for the Esc check"
fi

# --- Keys with modifiers give what the PC gave; Alt and Ctrl never type the plain letter. ---
start_probe
window=$(find_window)
if [ -n "$window" ] && wait_for_line ready 1; then
  in_x timeout 5 xdotool windowfocus --sync "$window" || in_x xdotool windowfocus "$window"
  sleep 0.3
  # Alt+Q 16, Ctrl+A 1, Ctrl+Z 26, Shift+Tab 15, Shift+F1 84, Ctrl+F10 103, Alt+F1 104,
  # Alt+1 120, Alt+0 129; Right Alt where the layout makes it plain Alt: 16; Ctrl+1 nothing;
  # then Q alone.
  keys alt+q ctrl+a ctrl+z shift+Tab shift+F1 ctrl+F10 alt+F1 alt+1 alt+0 Alt_R+q ctrl+1 q
  expected=$'ready\n00 10\n01\n1a\n00 0f\n00 54\n00 67\n00 68\n00 78\n00 81\n00 10\n71'
  if command -v setxkbmap >/dev/null 2>&1 && in_x setxkbmap de 2>/dev/null; then
    # A German layout: AltGr types its own characters ("@", "²"), Left Alt stays Alt.
    sleep 0.3
    keys ISO_Level3_Shift+q ISO_Level3_Shift+2 alt+q
    expected+=$'\n40\nfd\n00 10'
    in_x setxkbmap us
    sleep 0.3
  fi
  expected+=$'\n1b'
  keys Escape
  wait_for_probe 10
  [ "$status" = "0" ] || fail "modifiers: exit status $status, expected 0"
  [ "$(cat "$work/probe.out")" = "$expected" ] ||
    fail "keys with modifiers were '$(tr '\n' '|' <"$work/probe.out")', expected '$(tr '\n' '|' <<<"$expected")'"
else
  fail "no window appeared for the modifier keys"
fi

# --- Started in a folder deleted under it: F12 saves in the home folder and says so. ---
mkdir -p "$work/gone"
start_probe "$work/gone" gone
window=$(find_window)
if [ -n "$window" ] && wait_for_line ready 1; then
  in_x timeout 5 xdotool windowfocus --sync "$window" || in_x xdotool windowfocus "$window"
  sleep 0.3
  keys F12
  if wait_for_file "$work/home/VESK0001.PNG"; then
    expect_size "$work/home/VESK0001.PNG" 320x200
    expect_title "window_probe - saved $work/home/VESK0001.PNG" "F12 in a deleted folder"
    # A few seconds later the plain title returns.
    sleep 3
    expect_title "window_probe" "after the screenshot's notice"
  else
    fail "F12 in a deleted folder wrote nothing to the home folder"
  fi
  keys Escape
  wait_for_probe 10
  [ "$status" = "0" ] || fail "deleted folder: exit status $status, expected 0"
  [ -s "$work/probe.err" ] && fail "deleted folder: the probe said '$(cat "$work/probe.err")'"
else
  fail "no window appeared in a deleted folder"
  cat "$work/probe.err"
fi

# --- ALSA without a sound card (or with one): the game runs, silent or not, and quiet. ---
audio=alsa start_probe
window=$(find_window)
if [ -n "$window" ] && wait_for_line ready 1; then
  in_x timeout 5 xdotool windowfocus --sync "$window" || in_x xdotool windowfocus "$window"
  sleep 0.3
  keys Escape
  wait_for_probe 10
  [ "$status" = "0" ] || fail "ALSA: exit status $status, expected 0"
  [ -s "$work/probe.err" ] && fail "ALSA: the library said '$(head -n 3 "$work/probe.err")'"
else
  fail "no window appeared with the ALSA driver"
fi

# --- A quit request (as when the window is closed) ends the program at once with 0. ---
start_probe
window=$(find_window)
if [ -n "$window" ]; then
  kill -TERM "$probe_pid"
  wait_for_probe 10
  [ "$status" = "0" ] || fail "quit request: exit status $status, expected 0"
else
  fail "no window appeared for the quit check"
fi

# --- No display at all: the graphics switch fails, the error trap answers on the terminal, and
# nothing else is said (no runtime folder either, which a Wayland library would complain of).
for program in "$probe" "$bin/VESKARON"; do
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR \
    SDL_AUDIODRIVER=dummy timeout 20 "$program" >"$work/nodisplay.out" 2>"$work/nodisplay.err")
  status=$?
  name=$(basename "$program")
  [ "$status" = "1" ] || fail "$name without a display: exit status $status, expected 1"
  [ "$(cat "$work/nodisplay.out")" = "EGA or VGA graphics required..." ] ||
    fail "$name without a display: printed '$(cat "$work/nodisplay.out")'"
  [ -s "$work/nodisplay.err" ] &&
    fail "$name without a display: also said '$(cat "$work/nodisplay.err")'"
done

if [ "$failures" -gt 0 ]; then
  echo "--- probe's standard error:"
  cat "$work/probe.err" "$work/nodisplay.err" 2>/dev/null
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASSED: window smoke test"
