#!/usr/bin/env bash
# The README's screenshots: every screen of level 1 (and a lost level 3) at a phone's
# portrait and landscape sizes, a small phone and a desktop window, from the desktop build
# under Xvfb at a fixed frame time. The sizes run side by side, each in its own Xvfb.
#   scripts/screenshots.sh [OUT_DIR]      (default docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"
exe=build/release/app/morrowseed
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A press that starts the run and never steers: level 3 is lost at its first gates.
printf '{"t": 1.5, "type": "down", "x": 195, "y": 300}\n{"t": 1.6, "type": "up", "x": 195, "y": 300}\n' \
  > "$work/idle.jsonl"

shot() {  # name size frames level [options]
  local name=$1 size=$2 frames=$3 level=$4
  shift 4
  local data="$work/$name-$size"
  local trace="$work/trace-$size.jsonl"
  mkdir -p "$data"
  printf '{"Morrowseed_SAVE_DATA": "{\\"money\\":120,\\"level\\":%s}"}' "$level" > "$data/prefs.json"
  xvfb-run -a -s "-screen 0 2000x2000x24" "$exe" --frames "$frames" --seed 3 --data-dir "$data" \
    --size "$size" --screenshot "$out/$name-$size.png" --trace "$trace" "$@" > /dev/null
}

# The window's frame timing wobbles by a few frames from run to run: try frame counts until
# the last frame shows `screen`.
shot_showing() {  # name size level screen frames... -- [options]
  local name=$1 size=$2 level=$3 screen=$4
  shift 4
  local counts=()
  while [ "$1" != -- ]; do counts+=("$1"); shift; done
  shift
  for frames in "${counts[@]}"; do
    shot "$name" "$size" "$frames" "$level" "$@"
    if tail -n 1 "$work/trace-$size.jsonl" | grep -q "\"$screen\""; then return 0; fi
  done
  echo "no frame of $name at $size showed $screen" >&2
  return 1
}

every_screen() {  # size
  local size=$1
  shot start "$size" 100 1
  shot gate "$size" 150 1 --bot  # just through the first gate: its flash and the count's pop
  shot play "$size" 700 1 --bot
  shot barrier "$size" 1230 1 --bot
  shot finale "$size" 1650 1 --bot
  shot_showing win "$size" 1 GameWinUI 2230 2240 2220 2250 2210 -- --bot
  shot lose "$size" 700 3 --input "$work/idle.jsonl"
}

pids=()
for size in 390x844 320x568 844x390 1920x1080; do
  every_screen "$size" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
echo "screenshots in $out"
exit $status
