#!/usr/bin/env bash
# Set-up, build and run on Debian 12.
#   ./ludo.sh [options]   install what is missing, build (release) and start the game
#   ./ludo.sh test        install what is missing, build, and run every test in the release and
#                         asan (AddressSanitizer + UndefinedBehaviorSanitizer) presets, then each
#                         fuzz target over its corpus and a bounded number of new inputs
#   ./ludo.sh fuzz NAME SECONDS   run the fuzz target fuzz/NAME_fuzz.cpp for that long
#   ./ludo.sh package     build the release preset into ludo_<version>_<arch>.deb here, checked by lintian
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          fontconfig libfontconfig-dev fonts-dejavu-core fonts-noto-core
          nlohmann-json3-dev libcpp-httplib-dev libssl-dev ca-certificates libsqlite3-dev libboost1.81-dev
          libhiredis-dev gettext)
# Only testing, packaging and fuzzing need these; playing does not.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils appstream file lintian man-db
               xvfb python3 time redis-server)
# Fuzzing (the fuzz preset): clang with libFuzzer and the sanitizer runtimes.
test_packages+=(clang libclang-rt-14-dev)

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "ludo.sh: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET...]: every target of the preset, or only those named. The test programs
# are configured unless `tests=OFF` comes before the call (playing and fuzzing build none).
build() {
  local preset=$1
  shift
  cmake --preset "$preset" -DLUDO_TESTS="${tests:-ON}" >/dev/null
  cmake --build --preset "$preset" ${1:+--target "$@"}
}

# The Debian package, from the release build, into the project's folder.
package() {
  build release
  rm -rf build/package ludo_*.deb
  (cd build/release && cpack -G DEB -B ../package)
  cp build/package/ludo_*.deb .
  local deb
  deb=$(ls ludo_*.deb)
  echo "ludo.sh: checking $deb with lintian"
  lintian --fail-on error "$deb"
  echo "ludo.sh: made $deb; install it with: sudo apt install ./$deb"
}

# ---- Fuzzing ------------------------------------------------------------------------------------
fuzz_names() {
  local f
  for f in fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done
}

# A target's seeds: its own corpus in fuzz/corpus/NAME, and the folders of shipped and test files
# it reads, named on its "// seeds: FOLDER..." line (the tests replay the same).
fuzz_seeds() {
  echo "fuzz/corpus/$1"
  sed -n 's|^// seeds: \([^(]*\).*|\1|p' "fuzz/$1_fuzz.cpp" | tr ' ' '\n' | sed '/^$/d'
}

# The longest input a target tries: its "// max_len: N" line, which covers the real inputs of its
# reader (libFuzzer's own default, 4096 bytes, covers few).
fuzz_max_len() {
  sed -n 's|^// max_len: \([0-9][0-9]*\).*|\1|p' "fuzz/$1_fuzz.cpp" | head -1
}

# Runs target NAME over its seeds, then on new inputs for SECONDS or RUNS inputs in all, whichever
# comes first. New inputs are kept in build/fuzz/corpus/NAME, a failing one in build/fuzz/findings/.
# Lengths up to the target's max_len are tried from the start (-len_control=0), not grown slowly.
run_fuzz() {
  local name=$1 seconds=$2 runs=${3:--1} seeds=() max_len
  if [ ! -f "fuzz/${name}_fuzz.cpp" ]; then
    echo "ludo.sh: no fuzz target named $name (there are: $(fuzz_names | tr '\n' ' '))" >&2
    return 2
  fi
  max_len=$(fuzz_max_len "$name")
  if [ -z "$max_len" ]; then
    echo "ludo.sh: fuzz/${name}_fuzz.cpp has no \"// max_len: N\" line" >&2
    return 2
  fi
  mapfile -t seeds < <(fuzz_seeds "$name")
  mkdir -p "build/fuzz/corpus/$name" build/fuzz/findings
  local log=build/fuzz/$name.log
  if ! "build/fuzz/${name}_fuzz" -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$max_len" -len_control=0 \
        -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$name-" \
        "build/fuzz/corpus/$name" "${seeds[@]}" >"$log" 2>&1; then
    tail -40 "$log"
    echo "ludo.sh: fuzz target $name failed (log $log, input in build/fuzz/findings/)" >&2
    return 1
  fi
  echo "ludo.sh: fuzz $name: $(grep -E '^Done [0-9]+ runs' "$log" | tail -1)"
}

case "${1:-}" in
  test|fuzz|package) install_missing "${packages[@]}" "${test_packages[@]}" ;;
  *) install_missing "${packages[@]}" ;;
esac
if [ "${1:-}" = "fuzz" ]; then
  [ $# -eq 3 ] && [[ "$3" =~ ^[0-9]+$ ]] || { echo "usage: ./ludo.sh fuzz NAME SECONDS" >&2; exit 2; }
  tests=OFF build fuzz
  run_fuzz "$2" "$3"
  exit
fi
if [ "${1:-}" = "package" ]; then
  package
elif [ "${1:-}" = "test" ]; then
  shift
  for preset in release asan; do
    echo "ludo.sh: building and testing the $preset preset"
    build "$preset"
    ctest --preset "$preset" "$@"
  done
  echo "ludo.sh: building the fuzz targets and running each over its corpus and new inputs"
  tests=OFF build fuzz
  for name in $(fuzz_names); do run_fuzz "$name" 15 200000; done
else
  # Playing builds the game's program alone, none of the test programs.
  tests=OFF build release ludo
  exec build/release/ludo "$@"
fi
