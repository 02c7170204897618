#!/usr/bin/env bash
# The layers, lowest first: the display core (display/); its backends (display/sdl/,
# display/headless/, display/web/); game/ with opponent/; the link transport
# (link/transport/); VESKLINK's flow (link/); launcher/; the programs (the *_main.cpp files).
# Each rule below names an include that must not exist; the build's targets hold the same order.
# The meeting service (meet/) stands apart: it includes nothing of the suite, and the suite
# nothing of it. Only display/web/ and the page (web/) know they run in a browser.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0

# forbid WHAT FILES_REGEX INCLUDE_REGEX: no file matching FILES_REGEX includes a header whose
# quoted path matches INCLUDE_REGEX.
forbid() {
  local what=$1 files=$2 includes=$3 found
  found=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -E "$files" | grep -v '_main\.cpp$' \
    | xargs -r grep -HnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($includes)" || true)
  if [ -n "$found" ]; then
    echo "$what:"
    echo "$found"
    status=1
  fi
}

backends='display/(sdl|headless|web)/'
above_display='game/|opponent/|link/|launcher/|meet/|tests/|tools/|bench/|web/'

# Only the SDL backend includes SDL, anywhere in the tree; the one exception is the bare SDL
# program that the first-frame benchmark measures the suite against.
sdl_users=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h' \
  | grep -vE '^(display/sdl/|bench/first_frame/minimal_window\.cpp$)' \
  | xargs -r grep -lE '#[[:space:]]*include[[:space:]]*[<"]SDL' || true)
if [ -n "$sdl_users" ]; then
  echo "SDL included outside display/sdl/:"
  echo "$sdl_users"
  status=1
fi

forbid "the display core includes a backend or a layer above it" \
  '^display/[^/]+$' "$backends|$above_display"
forbid "the SDL backend includes another backend or a layer above it" \
  '^display/sdl/' "display/(headless|web)/|$above_display"
forbid "the headless backend includes another backend or a layer above it" \
  '^display/headless/' "display/(sdl|web)/|$above_display"
forbid "the browser backend includes another backend or a layer above it" \
  '^display/web/' "display/(sdl|headless)/|$above_display"
forbid "game/ or opponent/ includes a backend, the link or the launcher" \
  '^(game|opponent)/' "$backends|link/|launcher/|meet/"
forbid "the link transport includes more than the display core" \
  '^link/transport/' "$backends|game/|opponent/|link/[^t]|link/t[^r]|launcher/|meet/"
forbid "VESKLINK's flow includes a backend, the transport, the launcher or the meeting service" \
  '^link/[^/]+$' "$backends|link/transport/|launcher/|meet/"
forbid "the launcher includes a backend, the games or the link" \
  '^launcher/' "$backends|game/|opponent/|link/|meet/"
forbid "the meeting service includes something of the suite" \
  '^meet/' 'display/|game/|opponent/|link/|launcher/|web/'
forbid "the suite includes the meeting service" \
  '^(display|game|opponent|link|launcher|web)/' 'meet/'

# Emscripten's headers only in the browser's backend and the page (and the minimal page the
# page's benchmark measures it against).
browser_users=$(git ls-files -co --exclude-standard -- '*.cpp' '*.h' \
  | grep -vE '^(display/web/|web/|bench/web_minimal_page/)' | xargs -r grep -lE '#[[:space:]]*include[[:space:]]*<emscripten' || true)
if [ -n "$browser_users" ]; then
  echo "Emscripten included outside display/web/ and web/:"
  echo "$browser_users"
  status=1
fi
forbid "the browser backend is included outside it and the page" \
  '^(display/[^/]+$|display/(sdl|headless)/|game/|opponent/|link/|launcher/|meet/|tools/)' \
  'display/web/'

[ $status -eq 0 ] && echo "layers: ok"
exit $status
