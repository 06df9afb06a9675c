#!/usr/bin/env bash
# Measures what the desktop build plays: integrated loudness (EBU R128 / BS.1770) and true
# peak of the whole output, captured with OpenAL Soft's wave driver while the bot plays.
#
#   scripts/audio/measure_mix.sh [level] [frames]     (level: the saved level number, 1 up)
#
# Prints the integrated loudness and true peak of a bot run of that level and of the music
# alone (the same level's start screen, nobody playing). Needs xvfb-run and ffmpeg; the
# game must be built (build/release; GAME and RESOURCES name another build and resources folder).
set -euo pipefail
cd "$(dirname "$0")/../.."
level="${1:-1}"
frames="${2:-3600}"
game="${GAME:-build/release/app/morrowseed}"
resources="${RESOURCES:-resources}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# OpenAL Soft writes its mix to a file instead of a sound card.
capture() {  # <wav> <game options...>
  local wav="$1"
  shift
  printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$wav" >"$work/alsoft.conf"
  ALSOFT_CONF="$work/alsoft.conf" xvfb-run -a "$game" --resources "$resources" "$@" >/dev/null 2>&1
}

# The saved record starts the game at `level`.
mkdir -p "$work/data"
printf '{"Morrowseed_SAVE_DATA": "{\\"money\\":0,\\"level\\":%d}"}\n' "$level" \
  >"$work/data/prefs.json"

meter() {  # <wav> <label>
  ffmpeg -hide_banner -nostats -i "$1" -af ebur128=peak=true -f null - 2>&1 |
    awk -v label="$2" '
      /Integrated loudness:/ { section = "i" }
      /True peak:/ { section = "tp" }
      section == "i" && /I:/ { i = $2 }
      section == "tp" && /Peak:/ { tp = $2 }
      END { printf "%-28s integrated %6.1f LUFS, true peak %6.1f dBFS\n", label, i, tp }'
}

cp -r "$work/data" "$work/data-bot"
capture "$work/level.wav" --bot --frames "$frames" --data-dir "$work/data-bot"
meter "$work/level.wav" "level $level, bot, $frames frames"
cp -r "$work/data" "$work/data-idle"
capture "$work/music.wav" --frames 1200 --data-dir "$work/data-idle"
meter "$work/music.wav" "level $level, music alone"
