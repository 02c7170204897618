#!/usr/bin/env bash
# The layers as the tree shows them: only display/sdl/ includes SDL, the display layer never
# reaches up into the game, the opponent, the link or the launcher, and only display/web/ and
# web/ know the browser.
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
# The browser backend: only display/web/ and the page's own folder know they run in a browser,
# the backend builds on the display core alone, and only the page's main includes the backend.
browser_users=$(grep -rlE '#include <emscripten' display game opponent link launcher tools web \
  | grep -vE '^(display/web|web)/' || true)
if [ -n "$browser_users" ]; then
  echo "Emscripten included outside display/web/ and web/:"
  echo "$browser_users"
  status=1
fi
backend_reach=$(grep -lE '#include "(display/(sdl|headless)|game|opponent|link|launcher|web)/' \
  display/web/* 2>/dev/null || true)
if [ -n "$backend_reach" ]; then
  echo "display/web/ includes more than the display core:"
  echo "$backend_reach"
  status=1
fi
backend_users=$(grep -rlE '#include "display/web/' display game opponent link launcher tools \
  | grep -v '^display/web/' || true)
if [ -n "$backend_users" ]; then
  echo "the browser backend included outside it and the page:"
  echo "$backend_users"
  status=1
fi
[ $status -eq 0 ] && echo "layers: ok"
exit $status
