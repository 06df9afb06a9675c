#!/usr/bin/env bash
# Sets up the machine, builds the release preset and plays the game in a window.
# Extra arguments go to the game (see: build/release/app/morrowseed --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/app/morrowseed "$@"
