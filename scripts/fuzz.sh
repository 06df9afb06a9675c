#!/usr/bin/env bash
# Fuzzes every loader of outside input with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer on every source of the project).
#
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
#   seconds-per-target  how long each target runs (default 60; CI runs `scripts/fuzz.sh 60`)
#   target              level_table, saved_record, template, preference_file, run_code,
#                       ghost_book, ogg_clip, wav_clip, png_image, font_atlas (default: all)
#
# Builds the fuzz targets in the sanitizer tree (the asan preset, build/asan: the sanitizer
# tests and the fuzzers share its objects; its first configure fetches Debian's libogg and
# libvorbis sources, see cmake/Vorbis.cmake), then runs each target from its seeds
# (fuzz/corpus/<target>/) and its kept regression inputs (fuzz/regressions/<target>/, replayed
# first). As many targets run at once as the machine has cores (MS_FUZZ_JOBS overrides); each
# still runs the full time on a core of its own. New inputs the run finds go to
# build/fuzz/corpus/<target>/, never into the repository. Exits non-zero when a target
# crashes, reports a sanitizer error, times out or breaks one of its entry's promises; the
# input that did it is written to build/fuzz/artifacts/<target>/ and its log is printed.
#
# A crash found is fixed, and its input is copied to fuzz/regressions/<target>/ under a name
# that says what it holds: tests/reliability replays every file there in the ordinary suite.
# To replay one input by hand: build/asan/fuzz/fuzz_<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "fuzz.sh: seconds-per-target must be a positive whole number, not \"$seconds\"" >&2
  exit 2
fi
shift $(( $# > 0 ? 1 : 0 ))
all_targets=(level_table saved_record template preference_file run_code ghost_book
  ogg_clip wav_clip png_image font_atlas)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all_targets[@]}"); fi

for tool in clang clang++ cmake ninja; do
  if ! command -v "$tool" >/dev/null; then
    echo "fuzz.sh: $tool is missing (scripts/setup.sh installs it)" >&2
    exit 2
  fi
done
jobs="${MS_FUZZ_JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[0-9]+$ ]] || [ "$jobs" -eq 0 ]; then
  echo "fuzz.sh: MS_FUZZ_JOBS must be a positive whole number, not \"$jobs\"" >&2
  exit 2
fi

cmake --preset asan >/dev/null
bin="build/asan/fuzz"
for target in "${targets[@]}"; do
  case " ${all_targets[*]} " in
    *" $target "*) ;;
    *) echo "fuzz.sh: no target \"$target\" (known: ${all_targets[*]})" >&2; exit 2 ;;
  esac
done
cmake --build --preset asan --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
out="build/fuzz"

# Runs one target; its outcome goes to its log and its status file, read once all have run.
run_target() {
  local target="$1" work="$out/corpus/$1" artifacts="$out/artifacts/$1" log="$out/logs/$1.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  # The first folder receives what the run finds; the others are only read.
  if "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -dict=fuzz/dict/json.dict -artifact_prefix="$artifacts/" -print_final_stats=1 \
      "$work" "fuzz/corpus/$target" "fuzz/regressions/$target" >"$log" 2>&1; then
    echo ok >"$out/logs/$target.status"
  else
    echo failed >"$out/logs/$target.status"
  fi
}

mkdir -p "$out/logs"
running=0
for target in "${targets[@]}"; do
  rm -f "$out/logs/$target.status"
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "== $target: ${seconds}s"
  run_target "$target" &
  running=$((running + 1))
done
wait

failed=()
for target in "${targets[@]}"; do
  log="$out/logs/$target.log"
  if [ "$(cat "$out/logs/$target.status" 2>/dev/null)" = ok ]; then
    echo "$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)"
  else
    failed+=("$target")
    echo "fuzz.sh: $target failed; the input is in $out/artifacts/$target/, the log in $log:" >&2
    grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED|RELOAD)|NEW_FUNC' "$log" | tail -n 60 >&2
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: every target ran ${seconds}s without a fault"
