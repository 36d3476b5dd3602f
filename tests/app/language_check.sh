#!/usr/bin/env bash
# The game speaks each shipped catalogue's language: from the environment on a machine with no
# locale of it generated (LANG=es_ES.UTF-8 alone), and with --lang, the selection screen showing
# the catalogue's own words; English without either.
#   language_check.sh LUDO SOURCE_DIR WORK_DIR
set -euo pipefail
ludo=$1 source=$2 work=$3
fail() { echo "language_check: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
catalogues=$(dirname "$ludo")/share/locale
shopt -s nullglob
pos=("$source"/po/*.po)
[ ${#pos[@]} -gt 0 ] || { echo "language_check: no catalogue in po/ yet"; exit 77; }

# Runs the game on a script that expects the dice record button's caption to read $1; the rest of
# the arguments go before the game's own.
expect_caption() {
  local caption=$1
  shift
  printf 'expect-text DiceRecordButtonCaption %s\nquit\n' "$caption" >"$work/check.ludo"
  LUDO_HOME=$work/home "$@" --headless --script "$work/check.ludo" || fail "expected \"$caption\": $*"
}
unset LANGUAGE LC_ALL LC_MESSAGES
expect_caption "Dice record" env LANG=C.UTF-8 "$ludo"
for po in "${pos[@]}"; do
  lang=$(basename "$po" .po)
  words=$(TEXTDOMAINDIR=$catalogues LANGUAGE=$lang LC_ALL=C.UTF-8 gettext -d ludo "Dice record")
  [ "$words" != "Dice record" ] || fail "the $lang catalogue leaves \"Dice record\" in English"
  expect_caption "$words" env LANG=C.UTF-8 "$ludo" --lang "$lang"
  # The environment alone, as a desktop sets it, though the machine has no such locale.
  region=${lang#*_}
  [ "$region" != "$lang" ] || region=$(tr a-z A-Z <<<"$lang")
  expect_caption "$words" env LANG="${lang%_*}_$region.UTF-8" "$ludo"
  expect_caption "$words" env LANGUAGE="$lang:en" LANG=en_US.UTF-8 "$ludo"
done
echo "language_check: ${#pos[@]} languages from --lang and from the environment"
