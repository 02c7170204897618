#!/usr/bin/env bash
# The players' README (packaging/README.players.md, installed as the package's README.md) keeps
# in step with the developers' README.md: the same settings, every VESK_* variable the programs
# read among them, every trouble of the developers' troubleshooting; and it shows no picture
# and gives no build instructions (the package ships neither the pictures nor the sources).
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
fail() {
  echo "$*"
  status=1
}
developers=README.md
players=packaging/README.players.md

# section FILE HEADING: the lines of the section "## HEADING", up to the next "## ".
section() {
  awk -v heading="## $2" '$0 == heading { inside = 1; next } /^## / { inside = 0 } inside' "$1"
}
settings() {
  section "$1" Settings | grep '^|' | grep -oE 'VESK_[A-Z0-9_]+' | sort -u
}
troubles() {
  section "$1" Troubleshooting | sed -n 's/^- \*\*\([^*]*\)\*\*.*/\1/p'
}

developer_settings=$(settings "$developers")
player_settings=$(settings "$players")
[ -n "$developer_settings" ] || fail "$developers lists no settings"
difference=$(diff <(echo "$developer_settings") <(echo "$player_settings"))
[ -z "$difference" ] || fail "the settings differ (< $developers, > $players):
$difference"

# The names the programs read: a literal may be the stem of numbered names ("VESK_COM" + n).
read_names=$(grep -rhoE '"VESK_[A-Z0-9_]*' display game link launcher opponent | tr -d '"' | sort -u)
for name in $read_names; do
  grep -q "^$name" <<<"$developer_settings" || fail "$name is read but not among the settings"
done

while read -r trouble; do
  [ -z "$trouble" ] && continue
  troubles "$players" | grep -qxF -- "$trouble" ||
    fail "$players does not list the trouble '$trouble'"
done <<<"$(troubles "$developers")"

built=$(grep -nE '!\[|docs/|cmake|tools/|build/|ctest' "$players")
[ -z "$built" ] || fail "$players shows pictures or building:
$built"

[ $status -eq 0 ] && echo "READMEs: in step"
exit $status
