#!/usr/bin/env bash
# Installs, on a Debian machine, every package that the build, the tests and the
# hosts need. Only missing packages are installed; running it twice is harmless.
# Nothing is downloaded from anywhere but Debian's package archive.
#   MORROWSEED_WEB=1         also what the web build needs (emscripten, binaryen, brotli, python3, and
#                            npm's script minifier, pinned in web/package.json, into
#                            web/node_modules)
#   MORROWSEED_WEB_TESTS=1   also the browser that the web tests drive (chromium)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang lld libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libglm-dev libstb-dev
  libglfw3-dev libgles-dev libegl-dev libopenal-dev libvorbis-dev dpkg-dev
  xvfb xauth mesa-utils libgl1-mesa-dri
  fonts-dejavu-core
)
if [ "${MORROWSEED_WEB:-0}" = 1 ]; then
  # nodejs comes with the machine (or from Debian); emscripten needs it.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
  packages+=(emscripten binaryen brotli python3)
fi
if [ "${MORROWSEED_WEB_TESTS:-0}" = 1 ]; then
  command -v node >/dev/null || packages+=(nodejs)
  packages+=(chromium webkit2gtk-driver)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is already installed"
else
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${MORROWSEED_WEB:-0}" = 1 ]; then
  # The exact versions of web/package-lock.json; never committed (node_modules/ is ignored).
  web_dir="$(cd "$(dirname "$0")/../web" && pwd)"
  npm ci --prefix "$web_dir" --no-audit --no-fund --silent
fi
