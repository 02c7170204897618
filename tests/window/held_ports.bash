# Ports for the programs a window check starts to listen on: each one the kernel chose, held by
# tests/window/hold_port.py until the check ends (stop_virtual_display ends the holders), so
# that nobody takes it before the program listens, nor while it has stopped listening. Source
# it after start_virtual_display ($work).

declare -A held_port
held_port_pids=()

# hold_port NAME: a held port in ${held_port[NAME]}. Not in a subshell: the holder lives as
# long as the shell that called this.
hold_port() {
  local name=$1 file="$work/held-port-$1" tries
  python3 "$here/hold_port.py" "$file" &
  held_port_pids+=($!)
  for tries in $(seq $((100 * window_patience))); do
    [ -s "$file" ] && break
    sleep 0.1
  done
  if [ ! -s "$file" ]; then
    echo "no port could be held for $name"
    exit 1
  fi
  held_port[$name]=$(cat "$file")
}
