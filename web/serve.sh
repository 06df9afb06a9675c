#!/usr/bin/env bash
# Serves the web build on http://127.0.0.1:PORT/ for playing and testing it locally.
#   web/serve.sh [port] [bundle dir]     (defaults: 8080, build/web/dist)
# A phone on the same network cannot reach 127.0.0.1; service workers need a secure origin,
# which localhost and 127.0.0.1 are.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
port="${1:-8080}"
dir="${2:-$repo/build/web/dist}"
if [ ! -f "$dir/index.html" ]; then
  echo "serve: no bundle in $dir; build it first: cmake --preset web && cmake --build --preset web" >&2
  exit 1
fi
echo "serve: http://127.0.0.1:$port/ from $dir"
exec python3 "$repo/web/serve.py" "$port" "$dir"
