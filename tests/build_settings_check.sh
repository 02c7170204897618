#!/usr/bin/env bash
# What a configure makes of the install settings and of the distribution's flags, read from
# the compile commands of a fresh configure (nothing is built): the path from the games'
# folder to the data folder for each layout, and CPPFLAGS from the environment reaching every
# source once, also when CXXFLAGS already holds them (as debhelper passes them).
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "$*"
  status=1
}

# compile_command NAME [CMAKE_ARGUMENTS...]: configures into $work/NAME (environment as given
# to the caller) and prints the command that compiles display/screen.cpp.
compile_command() {
  local folder="$work/$1"
  shift
  if ! cmake -S "$source_dir" -B "$folder" -G Ninja -DBUILD_TESTING=OFF "$@" >"$folder.log" 2>&1; then
    cat "$folder.log"
    return 1
  fi
  grep '"command":.*display/screen\.cpp"' "$folder/compile_commands.json"
}

# prefix, games folder, the data folder as the programs find it from theirs
while read -r prefix games expected; do
  command=$(compile_command "layout-${games//\//_}" -DCMAKE_INSTALL_PREFIX="$prefix" \
    ${games:+-DVESK_GAMES_INSTALL_DIR=$games}) || fail "configuring with games in $games failed"
  found=$(grep -o 'VESK_DATA_DIR_FROM_PROGRAMS=\\\\\\"[^\\]*' <<<"$command" | sed 's/.*"//')
  [ "$found" = "$expected" ] ||
    fail "prefix $prefix, games in $games: the data folder is '$found', not $expected"
done <<'CASES'
/usr/local bin ../share/veskaron
/usr games ../share/veskaron
/usr /opt/games ../../usr/share/veskaron
/opt/veskaron lib/games/bin ../../../share/veskaron
CASES

command=$(CPPFLAGS="-D_FORTIFY_SOURCE=2 -DVESK_FLAG_PROBE=1" CXXFLAGS="-O2 -D_FORTIFY_SOURCE=2" \
  compile_command flags) || fail "configuring with CPPFLAGS failed"
for flag in -D_FORTIFY_SOURCE=2 -DVESK_FLAG_PROBE=1; do
  count=$(grep -o -- " $flag " <<<"$command" | wc -l)
  [ "$count" -eq 1 ] || fail "$flag is given $count times: $command"
done

[ $status -eq 0 ] && echo "build settings: ok"
exit $status
