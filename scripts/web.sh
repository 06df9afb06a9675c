#!/usr/bin/env bash
# The web build: compiles the game with Debian's emscripten into build/web/dist (the game,
# its packaged resources with brotli and gzip copies, our HTML shell, manifest, icons and
# service worker).
#   scripts/web.sh build          set up and build
#   scripts/web.sh serve [PORT]   build, then serve it on http://127.0.0.1:PORT (8080)
#   scripts/web.sh test           build, then run every browser test (tests/e2e/web/*_e2e.mjs;
#                                 Chromium is installed only here), stopping at the first failure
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
    # Every test the folder holds, so that a new one is run without a change here. Each
    # takes the bundle folder; the ones that take screenshots also get a scratch folder.
    shots="$(mktemp -d)"
    trap 'rm -rf "$shots"' EXIT
    for e2e in tests/e2e/web/*_e2e.mjs; do
      name="$(basename "$e2e" .mjs)"
      echo "== $name"
      mkdir -p "$shots/$name"
      # The WebKit run drives a real browser window: under Xvfb when there is no display.
      if [[ "$name" == webkit* && -z "${DISPLAY:-}" ]]; then
        xvfb-run -a node "$e2e" build/web/dist "$shots/$name"
      else
        node "$e2e" build/web/dist "$shots/$name"
      fi
    done
    ;;
esac
