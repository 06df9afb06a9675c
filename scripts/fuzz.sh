#!/usr/bin/env bash
# Fuzzes every loader of outside input with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer on every source of the project).
#
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
#   seconds-per-target  how long each target runs (default 60; CI runs `scripts/fuzz.sh 60`)
#   target              level_table, saved_record, template, preference_file, run_code,
#                       ghost_book, ogg_clip, wav_clip, png_image, font_atlas (default: all)
#
# Builds fuzz/CMakeLists.txt into build/fuzz (MS_FUZZ_BUILD_DIR overrides; its first
# configure fetches Debian's libogg and libvorbis sources, see cmake/Vorbis.cmake), then runs each
# target from its seeds (fuzz/corpus/<target>/) and its kept regression inputs
# (fuzz/regressions/<target>/, replayed first). New inputs the run finds go to
# build/fuzz/corpus/<target>/, never into the repository. Exits non-zero when a target
# crashes, reports a sanitizer error, times out or breaks one of its entry's promises; the
# input that did it is written to build/fuzz/artifacts/<target>/ and its log is printed.
#
# A crash found is fixed, and its input is copied to fuzz/regressions/<target>/ under a name
# that says what it holds: tests/reliability replays every file there in the ordinary suite.
# To replay one input by hand: build/fuzz/fuzz_<target> <file>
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

build="${MS_FUZZ_BUILD_DIR:-build/fuzz}"
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
for target in "${targets[@]}"; do
  binary="$build/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz.sh: no target \"$target\" (known: ${all_targets[*]})" >&2
    exit 2
  fi
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  log="$build/logs/$target.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  echo "== $target: ${seconds}s"
  # The first folder receives what the run finds; the others are only read.
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -dict=fuzz/dict/json.dict -artifact_prefix="$artifacts/" -print_final_stats=1 \
      "$work" "fuzz/corpus/$target" "fuzz/regressions/$target" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true
  else
    failed+=("$target")
    echo "fuzz.sh: $target failed; the input is in $artifacts/, the log in $log:" >&2
    grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED|RELOAD)|NEW_FUNC' "$log" | tail -n 60 >&2
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: every target ran ${seconds}s without a fault"
