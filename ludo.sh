#!/usr/bin/env bash
# Set-up, build and run on Debian 12.
#   ./ludo.sh [options]   install what is missing, build (release) and start the game
#   ./ludo.sh test        install what is missing, build, and run every test in the release and
#                         asan (AddressSanitizer + UndefinedBehaviorSanitizer) presets
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          fontconfig libfontconfig-dev fonts-dejavu-core
          nlohmann-json3-dev libcpp-httplib-dev libsqlite3-dev
          libgtest-dev libgmock-dev libbenchmark-dev)

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "ludo.sh: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  local preset=$1
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
}

install_missing
if [ "${1:-}" = "test" ]; then
  shift
  for preset in release asan; do
    echo "ludo.sh: building and testing the $preset preset"
    build "$preset"
    ctest --preset "$preset" "$@"
  done
else
  build release
  exec build/release/ludo "$@"
fi
