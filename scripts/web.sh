#!/usr/bin/env bash
# The web build: compiles the game with Debian's emscripten into build/web/dist (the game,
# its packaged resources, our HTML shell, manifest, icons and service worker).
#   scripts/web.sh build          set up and build
#   scripts/web.sh serve [PORT]   build, then serve it on http://127.0.0.1:PORT (8080)
set -euo pipefail
cd "$(dirname "$0")/.."
MORROWSEED_WEB=1 ./scripts/setup.sh
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
if [ "${1:-build}" = serve ]; then
  exec web/serve.sh "${2:-8080}" build/web/dist
fi
