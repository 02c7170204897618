#!/usr/bin/env bash
# The answering modem over real loopback TCP, as a player meets it: probes and a port scan do
# not end the wait, a real caller afterwards plays, the port stays closed after the caller has
# gone while the game still shows, and Esc at once after dialling hangs the call up. The window
# titles say what the modem does: where to call, a port taken, a call refused, last words.
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_session.bash"
source "$here/two_programs.bash"
source "$here/held_ports.bash"
start_virtual_display
trap stop_sides EXIT

if ! command -v ss >/dev/null; then
  echo "ss missing: run tools/install-dependencies --for-tests"
  exit 1
fi

white=FFFFFF; yellow=FFFF55; black=000000

# listening PORT: something listens on TCP port PORT.
listening() {
  [ -n "$(ss -Hltn "sport = :$1")" ]
}
# The "W" of "WAITING FOR CALL..." (row 16, column 30 of the text screen) while it blinks on.
waiting_for_call=(640x400 233,244=$white 235,166=$yellow)
# The battle screen as the fleet is placed (black above the lid, the white key panel), and the
# turn sign of this side's turn beside the key panel.
battle_screen=(320x200 0,6=$black 257,22=$white)
own_turn=(320x200 253,75=$white 257,22=$white)

hold_port answerer
hold_port caller
hold_port dialler
hold_port nobody
port=${held_port[answerer]}
start_side answerer VESKLINK VESK_MODEM_PORT="$port"
keys_to answerer 1
wait_for_side_pixels answerer 10 640x400 233,292=$yellow 235,166=$yellow
keys_to answerer 2
wait_for_side_pixels answerer 10 "${waiting_for_call[@]}"
listening "$port" || { echo "the modem does not listen on $port"; exit 1; }
address='[0-9a-f.:]+|\[[0-9a-f.:]+\]'
wait_for_title answerer 5 \
  "^VESKLINK - ((($address):$port, )*($address):$port(, \.\.\.)?|no network address, port $port)\$"

# A second program asking for the same port blinks the same wait; its title says why no call
# can come, until Esc.
start_side second VESKLINK VESK_MODEM_PORT="$port"
keys_to second 1
wait_for_side_pixels second 10 640x400 235,166=$yellow
keys_to second 2
wait_for_side_pixels second 10 "${waiting_for_call[@]}"
wait_for_title second 5 "^VESKLINK - port $port is taken\$"
keys_to second Escape
wait_for_title second 5 '^VESKLINK$'
keys_to second Escape
expect_side_exit second 0

# A client that connects, says something and closes within half a second, then a scan of a
# hundred quick connections, each open for long enough that the program's loop sees it.
python3 - "$port" <<'EOF'
import socket, sys, time
port = int(sys.argv[1])
def probe(open_s, say=b""):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=3) as connection:
            connection.sendall(say)
            time.sleep(open_s)
    except OSError:
        pass
probe(0.5, b"HELLO\r")
for attempt in range(100):
    probe(0.01)
EOF
# Longer than a first ring would take: still waiting, still listening, still running.
sleep 1.5
wait_for_side_pixels answerer 5 "${waiting_for_call[@]}"
listening "$port" || { echo "the modem stopped listening after the scan"; exit 1; }
kill -0 "${side_pid[answerer]}" 2>/dev/null || { echo "the answerer ended"; exit 1; }

# A real caller afterwards: both sides reach the battle screen.
start_side caller VESKLINK VESK_MODEM_PORT="${held_port[caller]}"
keys_to caller 1
wait_for_side_pixels caller 10 640x400 235,166=$yellow
keys_to caller 1
for key in 1 2 7 period 0 period 0 period 1 colon $(echo "$port" | sed 's/./& /g') Return; do
  keys_to caller "$key"
done
for side in answerer caller; do
  wait_for_side_pixels $side 20 "${battle_screen[@]}"
  keys_to $side s a 0 b 0 c 0 d 0 e 0
done

# The caller opens with a shot; then, at the answerer's turn, the caller goes away.
wait_for_side_pixels caller 20 "${own_turn[@]}"
keys_to caller j 9
wait_for_side_pixels answerer 20 "${own_turn[@]}"
kill -9 "${side_pid[caller]}"
unset 'side_pid[caller]'
# Nobody can reach the answerer while its game still shows and it has not noticed yet.
for check in 1 2 3 4; do
  sleep 0.5
  if listening "$port"; then
    echo "the answerer listens again on $port after its call ended"
    ss -ltn "sport = :$port"
    exit 1
  fi
done
wait_for_side_pixels answerer 5 "${own_turn[@]}"
# Its next shot finds the lost line.
keys_to answerer a 0
wait_for_side_pixels answerer 15 640x400 1,4=$yellow
wait_for_title answerer 5 '^VESKLINK - press a key to close$'
keys_to answerer x
expect_side_exit answerer 1

# Esc at once after Enter: the call the modem had just made is hung up, and the other side (a
# plain listener here, on a port the kernel chose for it) sees it close with nothing of the
# escape or the reset in it.
python3 - "$work/far_side" <<'EOF' &
import os, socket, sys
report = sys.argv[1]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open(report + ".port", "w") as out:
    out.write(f"{listener.getsockname()[1]}\n")
os.rename(report + ".port", report + ".ready")
listener.settimeout(30)
connection, _ = listener.accept()
connection.settimeout(5)
received = b""
state = "open"
try:
    while True:
        more = connection.recv(100)
        if not more:
            state = "closed"
            break
        received += more
except socket.timeout:
    pass
with open(report, "w") as out:
    out.write("%s %r\n" % (state, received))
EOF
far_pid=$!
for tries in $(seq $((50 * window_patience))); do
  [ -s "$work/far_side.ready" ] && break
  sleep 0.1
done
far_port=$(cat "$work/far_side.ready")
start_side dialler VESKLINK VESK_MODEM_PORT="${held_port[dialler]}"
keys_to dialler 1
wait_for_side_pixels dialler 10 640x400 235,166=$yellow
# First a call to a port where nobody listens (held, so that nobody can): the title says it
# was refused, until Esc.
keys_to dialler 1
for key in 1 2 7 period 0 period 0 period 1 colon $(echo "${held_port[nobody]}" | sed 's/./& /g') Return; do
  keys_to dialler "$key"
done
wait_for_title dialler 10 '^VESKLINK - refused$'
keys_to dialler Escape
wait_for_title dialler 5 '^VESKLINK$'
keys_to dialler 1
for key in 1 2 7 period 0 period 0 period 1 colon $(echo "$far_port" | sed 's/./& /g'); do
  keys_to dialler "$key"
done
xdotool key --window "${side_window[dialler]}" Return Escape
for tries in $(seq $((100 * window_patience))); do
  [ -s "$work/far_side" ] && break
  sleep 0.1
done
wait "$far_pid" 2>/dev/null
if [ "$(cat "$work/far_side" 2>/dev/null)" != "closed b''" ]; then
  echo "the far side saw: $(cat "$work/far_side" 2>/dev/null || echo nothing)"
  exit 1
fi
# Back at the call menu, with the prompt row cleared.
wait_for_side_pixels dialler 10 640x400 235,166=$yellow 201,244=$black
keys_to dialler Escape
expect_side_exit dialler 0
echo "answering, lost line and hang-up over loopback TCP: ok"
