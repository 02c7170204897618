# Shared by the real-window checks: a virtual X server, a program in its window, keys sent
# to it, screenshots taken with F12 and their pixels checked. Source it; not a test itself.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

source "$here/require_tools.bash"

# start_virtual_display [WIDTHxHEIGHT]: a screen of 1280x1024 unless told.
start_virtual_display() {
  require_tools "run tools/install-dependencies --for-tests" Xvfb xdotool python3
  work=$(mktemp -d)
  # The server picks a free display number itself and writes it to the descriptor.
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local tries
  for tries in $(seq $((100 * window_patience))); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "the virtual display did not start"
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
  export SDL_AUDIODRIVER=dummy
  trap stop_virtual_display EXIT
  for tries in $(seq $((50 * window_patience))); do
    if xdotool getdisplaygeometry >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  echo "the virtual display did not start"
  exit 1
}

stop_virtual_display() {
  if [ -n "${program_pid:-}" ]; then kill "$program_pid" 2>/dev/null || true; fi
  # The holders of held ports (held_ports.bash) last until they are told.
  if [ -n "${held_port_pids[*]:-}" ]; then kill "${held_port_pids[@]}" 2>/dev/null || true; fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

# start_program NAME: runs bin/NAME with the work folder as current directory.
start_program() {
  (cd "$work" && exec "$bin/$1") >"$work/$1.out" 2>"$work/$1.err" &
  program_pid=$!
  wait_for_window "$1"
}

# wait_for_window NAME: waits for the window titled NAME and gives it the keyboard; the same
# window seen twice in a row, since SDL may replace the first window it makes.
wait_for_window() {
  local tries previous=
  for tries in $(seq $((100 * window_patience))); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)
    if [ -n "$window" ] && [ "$window" = "$previous" ]; then
      xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" 2>/dev/null || true
      sleep 0.3
      return 0
    fi
    previous=$window
    sleep 0.1
  done
  echo "no window appeared"
  exit 1
}

# release_stuck_key KEY: xdotool presses a key through XTEST when the window has the focus,
# and if the program ends on that press, the release goes to a window that is gone and fails;
# the key then stays down in the server, and SDL reports it as pressed to the next window that
# gains the focus. A release of a key that is not down does nothing.
release_stuck_key() {
  [ -n "$1" ] && xdotool keyup "$1" 2>/dev/null || true
}

send_keys() {
  local key
  for key in "$@"; do
    last_key=$key
    xdotool key --window "$window" "$key"
    sleep 0.05
  done
}

shots_taken=0
# screenshot: presses F12 and waits for the next VESKnnnn.PNG; its path is in $shot.
screenshot() {
  shots_taken=$((shots_taken + 1))
  shot=$(printf '%s/VESK%04d.PNG' "$work" "$shots_taken")
  send_keys F12
  local tries
  for tries in $(seq $((50 * window_patience))); do
    if [ -s "$shot" ]; then
      sleep 0.1
      return 0
    fi
    sleep 0.1
  done
  echo "no screenshot $shot"
  exit 1
}

# expect_pixels SIZE X,Y=RRGGBB ...: checks the last screenshot.
expect_pixels() {
  python3 "$here/png_pixels.py" "$shot" "$@" || exit 1
}

# wait_for_pixels SECONDS SIZE X,Y=RRGGBB ...: screenshots until the pixels are there.
wait_for_pixels() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds * window_patience))
  while [ $SECONDS -lt $deadline ]; do
    screenshot
    if python3 "$here/png_pixels.py" "$shot" "$@" >/dev/null; then
      return 0
    fi
    sleep 0.5
  done
  python3 "$here/png_pixels.py" "$shot" "$@"
  exit 1
}

# expect_exit STATUS: waits for the program to end and checks its exit status.
expect_exit() {
  local tries status
  for tries in $(seq $((100 * window_patience))); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    echo "the program did not end"
    exit 1
  fi
  wait "$program_pid"
  status=$?
  program_pid=
  release_stuck_key "${last_key:-}"
  if [ "$status" -ne "$1" ]; then
    echo "exit status $status, expected $1"
    cat "$work"/*.err 2>/dev/null
    exit 1
  fi
}
