#!/usr/bin/env bash
# Soak test: plays many levels one after another in ONE process (one world, as a player who
# never closes the game), under AddressSanitizer + UndefinedBehaviorSanitizer, twice at the
# same time: once with the autoplay bot, once with random presses, drags and releases (the
# bot still answers the result screens, so that levels keep coming). For each run it prints
# the levels played, wins and losses, frames, game and wall time, crashes and caught
# failures, and the memory after level 100 and after the last level: the process's resident
# set and the world's live objects and components (also those outside the current level,
# which must not change from level to level).
#
# Usage: scripts/soak.sh [levels]        (1000 by default)
#   MS_SOAK_EXE=path   use that morrowseed instead of building the asan preset
#
# Exit status 0 when both runs ended cleanly (no crash, no failure, no stuck level, no leak
# report from LeakSanitizer) with flat memory; otherwise 1.
#
# Under ASan the resident set includes the allocator's quarantine of freed memory, which
# grows until it is full (256 MiB by default: some 300 random-input levels). The script
# keeps it at 64 MiB, full well before level 100, so that the figures at level 100 and at
# the end compare like with like; freed memory is still poisoned for the last minutes of
# play, which is what catches a use after free. The world's counts are exact in any build.
# A release build's figures: build/release/app/morrowseed soak --levels 1000 --player bot
# Time: about 2.3 million frames for 1000 bot levels at 1/60 s; under ASan a frame costs
# roughly 1.5 ms on one core (the bot's run takes about an hour), the random player's levels
# are short (about 0.55 million frames).
set -euo pipefail
cd "$(dirname "$0")/.."
levels="${1:-1000}"
if ! [[ "$levels" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/soak.sh [levels]   (a whole number of levels, not \"$levels\")" >&2
  exit 2
fi

exe="${MS_SOAK_EXE:-}"
if [[ -z "$exe" ]]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan --target morrowseed
  exe=build/asan/app/morrowseed
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# Leaks are reported at exit and fail the run; a sanitizer report stops it at once.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=64}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

declare -A pids
for player in bot random; do
  "$exe" soak --levels "$levels" --player "$player" --seed 1 >"$out/$player.txt" 2>"$out/$player.err" &
  pids[$player]=$!
done

status=0
for player in bot random; do
  rc=0
  wait "${pids[$player]}" || rc=$?
  echo "== $player"
  cat "$out/$player.txt"
  if ((rc != 0)); then
    status=1
    if ((rc > 128)); then
      echo "CRASHED: the $player run was killed by signal $((rc - 128))"
    else
      echo "FAILED: the $player run ended with exit status $rc"
    fi
    # The sanitizers' reports (the game's own log lines never reach stderr).
    tail -n 40 "$out/$player.err"
  fi
done
exit "$status"
