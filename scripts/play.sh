#!/usr/bin/env bash
# Sets up the machine, builds the game (only the executable, not the tests, benchmarks or
# fuzzers) and plays it in a window. Extra arguments go to the game (see:
# build/release/app/morrowseed --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target morrowseed
exec ./build/release/app/morrowseed "$@"
