# Two programs side by side under one virtual X server, each with a work folder of its own
# (its current directory, where its screenshots land) and its window found by process id.
# Source it after window_session.bash and start_virtual_display.

declare -A side_pid side_window side_shots side_last_key

# start_side SIDE PROGRAM [NAME=VALUE ...]: runs bin/PROGRAM in $work/SIDE with the settings.
start_side() {
  local side=$1 program=$2
  shift 2
  mkdir -p "$work/$side"
  (cd "$work/$side" && exec env "$@" "$bin/$program") >"$work/$side/out" 2>"$work/$side/err" &
  side_pid[$side]=$!
  side_shots[$side]=0
  find_side_window "$side"
}

# find_side_window SIDE: the side's window, once the same one has been seen twice in a row:
# SDL may replace the first window it makes (for the renderer it chooses), and keys sent to
# the first one would be lost.
find_side_window() {
  local side=$1 tries window previous=
  for tries in $(seq $((100 * window_patience))); do
    window=$(xdotool search --onlyvisible --pid "${side_pid[$side]}" 2>/dev/null | tail -1 || true)
    if [ -n "$window" ] && [ "$window" = "$previous" ]; then
      side_window[$side]=$window
      return 0
    fi
    previous=$window
    sleep 0.2
  done
  echo "no window for $side (last seen: ${window:-none})"
  if ! kill -0 "${side_pid[$side]}" 2>/dev/null; then
    wait "${side_pid[$side]}"
    echo "$side has ended with status $?"
  fi
  cat "$work/$side/out" "$work/$side/err" 2>/dev/null
  exit 1
}

# keys_to SIDE KEY ...
keys_to() {
  local side=$1 key
  shift
  for key in "$@"; do
    side_last_key[$side]=$key
    xdotool key --window "${side_window[$side]}" "$key"
    sleep 0.05
  done
}

# screenshot_of SIDE: F12 to that side; the picture's path is in $shot.
screenshot_of() {
  local side=$1 tries
  side_shots[$side]=$((side_shots[$side] + 1))
  shot=$(printf '%s/%s/VESK%04d.PNG' "$work" "$side" "${side_shots[$side]}")
  keys_to "$side" F12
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

# wait_for_side_pixels SIDE SECONDS SIZE X,Y=RRGGBB ...
wait_for_side_pixels() {
  local side=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds * window_patience))
  while [ $SECONDS -lt $deadline ]; do
    screenshot_of "$side"
    if python3 "$here/png_pixels.py" "$shot" "$@" >/dev/null; then
      return 0
    fi
    sleep 0.3
  done
  echo "$side:"
  python3 "$here/png_pixels.py" "$shot" "$@"
  exit 1
}

# wait_for_title SIDE SECONDS PATTERN: until the side's window title matches the extended
# regular expression PATTERN.
wait_for_title() {
  local side=$1 seconds=$2 pattern=$3 title=
  local deadline=$((SECONDS + seconds * window_patience))
  while [ $SECONDS -lt $deadline ]; do
    title=$(xdotool getwindowname "${side_window[$side]}" 2>/dev/null || true)
    [[ $title =~ $pattern ]] && return 0
    sleep 0.1
  done
  echo "$side: the title is \"$title\", not $pattern"
  exit 1
}

# expect_side_exit SIDE STATUS
expect_side_exit() {
  local side=$1 tries status
  for tries in $(seq $((100 * window_patience))); do
    kill -0 "${side_pid[$side]}" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "${side_pid[$side]}" 2>/dev/null; then
    echo "$side did not end"
    exit 1
  fi
  wait "${side_pid[$side]}"
  status=$?
  release_stuck_key "${side_last_key[$side]:-}"
  if [ "$status" -ne "$2" ]; then
    echo "$side: exit status $status, expected $2"
    cat "$work/$side/err"
    exit 1
  fi
}

stop_sides() {
  local side
  for side in "${!side_pid[@]}"; do
    kill "${side_pid[$side]}" 2>/dev/null || true
  done
  stop_virtual_display
}
