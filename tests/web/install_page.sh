#!/usr/bin/env bash
# The browser checks' fixture: builds the page (the web preset, beside the build that runs the
# checks) and installs it as a folder of static files, anew.
# Usage: tests/web/install_page.sh SOURCE_DIR SITE
# Without Emscripten this exits with 77, CTest's skip, unless CI is set.
set -euo pipefail
source_dir=$1
site=$2
if ! command -v emcc >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "FAILED: emcc missing (CI is set; run tools/install-dependencies --for-tests)"
    exit 1
  fi
  echo "SKIPPED: emcc missing (run tools/install-dependencies --for-tests)"
  exit 77
fi
cd "$source_dir"
cmake --preset web >/dev/null
cmake --build --preset web
rm -rf "$site"
cmake --install build/web --prefix "$site" >/dev/null
echo "the page installed in $site"
