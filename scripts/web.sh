#!/usr/bin/env bash
# The web build: compiles the game with Debian's emscripten into build/web/dist (the game,
# its packaged resources with brotli and gzip copies, our HTML shell, manifest, icons and
# service worker).
#   scripts/web.sh build          set up and build
#   scripts/web.sh serve [PORT]   build, then serve it on http://127.0.0.1:PORT (8080)
#   scripts/web.sh test           build, then play it in headless Chromium (installed only here)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-build}" = test ]; then export MORROWSEED_WEB_TESTS=1; fi
MORROWSEED_WEB=1 ./scripts/setup.sh
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
case "${1:-build}" in
  serve) exec web/serve.sh "${2:-8080}" build/web/dist ;;
  test)
    for e2e in game_e2e two_tabs_e2e save_refused_e2e drag_ratio_e2e; do
      node "tests/e2e/web/$e2e.mjs" build/web/dist
    done
    ;;
esac
