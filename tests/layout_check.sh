#!/usr/bin/env bash
# The layers as the tree shows them: only display/sdl/ includes SDL, and the display layer never
# reaches up into the game, the opponent, the link or the launcher. The meeting service (meet/)
# stands apart: it includes nothing of the games, and nothing of the games includes it.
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
meet_uses_games=$(grep -rlE '#include "(display|game|opponent|link|launcher)/' meet || true)
if [ -n "$meet_uses_games" ]; then
  echo "meet/ includes a part of the games:"
  echo "$meet_uses_games"
  status=1
fi
games_use_meet=$(grep -rlE '#include "meet/' display game opponent link launcher tools || true)
if [ -n "$games_use_meet" ]; then
  echo "the games include the meeting service (meet/):"
  echo "$games_use_meet"
  status=1
fi
[ $status -eq 0 ] && echo "layers: ok"
exit $status
