#!/usr/bin/env bash
# Sets up the machine, builds the release preset and runs the whole test suite.
# Usage: scripts/test.sh [preset]   (release by default; asan for the sanitizer run)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
./scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
