#!/usr/bin/env bash
# The layers as the tree shows them: only display/sdl/ includes SDL, and the display layer never
# reaches up into the game, the opponent, the link or the launcher.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
sdl_users=$(grep -rlE '#include <SDL|#include "SDL' display game opponent link launcher tools \
  | grep -v '^display/sdl/' || true)
if [ -n "$sdl_users" ]; then
  echo "SDL included outside display/sdl/:"
  echo "$sdl_users"
  status=1
fi
upward=$(grep -rlE '#include "(game|opponent|link|launcher)/' display || true)
if [ -n "$upward" ]; then
  echo "display/ includes a layer above it:"
  echo "$upward"
  status=1
fi
[ $status -eq 0 ] && echo "layers: ok"
exit $status
