#!/usr/bin/env bash
# Rebuilds the game's audio clips: compiles the synthesiser (scripts/audio/synth_clips.cpp),
# writes WAVs to a temporary folder and encodes them to Ogg Vorbis in resources/Audio/.
# The .ogg files are committed, so neither the build nor CI runs this; it needs a C++
# compiler and oggenc (vorbis-tools).
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -Wall -Wextra -o "$work/synth_clips" scripts/audio/synth_clips.cpp
mkdir -p "$work/wav" resources/Audio
"$work/synth_clips" "$work/wav"
for wav in "$work"/wav/*.wav; do
  name="$(basename "$wav" .wav)"
  # Music: low quality is plenty for soft synth tones; effects a little higher.
  quality=1
  case "$name" in Music*) quality=-1 ;; esac
  # A fixed stream serial number: the same input gives the same file.
  oggenc --quiet --serial 1 -q "$quality" -o "resources/Audio/$name.ogg" "$wav"
done
total=0
for ogg in resources/Audio/*.ogg; do
  size=$(brotli -c "$ogg" | wc -c)
  total=$((total + size))
  printf '%-32s %7d bytes, %7d brotli\n' "$ogg" "$(stat -c %s "$ogg")" "$size"
done
echo "all audio: $total bytes brotli"
