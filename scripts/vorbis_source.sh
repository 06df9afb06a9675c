#!/usr/bin/env bash
# Unpacks Debian's source packages of libogg and libvorbis (with Debian's patches) into a
# folder of the build, for the builds that compile the decoder themselves: the web build (no
# system library reaches emscripten) and the fuzz build (the decoder instrumented like our
# own code). Desktop builds link the installed libvorbisfile instead.
#
# Usage: scripts/vorbis_source.sh FOLDER
#   prints FOLDER/libogg and FOLDER/libvorbis once they hold the sources; run again, it
#   reuses them. The sources come from Debian's archive through apt with a list of its own
#   (the machine's apt configuration is not changed) and never enter the repository.
set -euo pipefail
folder="${1:?usage: scripts/vorbis_source.sh FOLDER}"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
if [ -f "$folder/libogg/src/framing.c" ] && [ -f "$folder/libvorbis/lib/vorbisfile.c" ]; then
  exit 0
fi
for tool in apt-get dpkg-source; do
  if ! command -v "$tool" >/dev/null; then
    echo "vorbis_source.sh: $tool is missing (apt-get install dpkg-dev)" >&2
    exit 2
  fi
done

apt_dir="$folder/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
# The suite the machine's own packages come from.
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
cat >"$apt_dir/sources.list" <<LIST
deb-src http://deb.debian.org/debian $codename main
LIST
apt_options=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::archives=$apt_dir/archives"
  -o "APT::Sandbox::User=root" -qq)
apt-get "${apt_options[@]}" update
work="$folder/unpack"
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && apt-get "${apt_options[@]}" source libogg libvorbis >/dev/null)
for name in libogg libvorbis; do
  unpacked="$(find "$work" -maxdepth 1 -type d -name "$name-*" | head -n 1)"
  if [ -z "$unpacked" ]; then
    echo "vorbis_source.sh: apt-get source $name gave no source folder" >&2
    exit 1
  fi
  rm -rf "${folder:?}/$name"
  mv "$unpacked" "$folder/$name"
done
rm -rf "$work"
echo "vorbis_source.sh: libogg and libvorbis sources in $folder"
