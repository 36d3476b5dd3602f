#!/usr/bin/env bash
# Installs the game from build folder $1 into a temporary DESTDIR and checks what a desktop needs:
# the program runs headless from another working folder and from a moved prefix, finds its data
# only where it belongs, and the desktop entry, metadata, icons and manual page are valid.
#   install_check.sh BUILD_DIR SOURCE_DIR SHOTS_DIR
set -euo pipefail
build=$1 source=$2 shots=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_check: $*" >&2; exit 1; }

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
usr=$tmp/root/usr
id=$(sed -n 's/^Icon=//p' "$usr"/share/applications/*.desktop)
[ -n "$id" ] || fail "no desktop entry with an icon"
for f in bin/ludo share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/256x256/apps/$id.png \
         share/man/man6/ludo.6.gz share/ludo/PositionsData/MovableBoardPositions.json \
         share/ludo/assets/art/logo_pawn.svg share/doc/ludo/copyright; do
  [ -s "$usr/$f" ] || fail "$f is not installed"
done
# Every catalogue is installed where gettext looks, and the installed program finds it there.
for po in "$source"/po/*.po; do
  [ -e "$po" ] || continue
  lang=$(basename "$po" .po)
  [ -s "$usr/share/locale/$lang/LC_MESSAGES/ludo.mo" ] || fail "the $lang catalogue is not installed"
done
# The program itself maps no TLS library; its https module, installed under lib/, does.
module=$(find "$usr/lib" -name ludo-https.so)
[ -n "$module" ] || fail "the https module is not installed under lib/"
! readelf -d "$usr/bin/ludo" | grep -qE "NEEDED.*(libssl|libcrypto|httplib)" || fail "the program links a TLS library itself"
desktop-file-validate "$usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml"
# The PNG's header holds its width and height as two big-endian words from byte 16.
[ "$(od -An -tx1 -j16 -N8 "$usr/share/icons/hicolor/256x256/apps/$id.png" | tr -d ' \n')" = 0000010000000100 ] ||
  fail "the PNG icon is not 256 x 256"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$usr/share/man/man6/ludo.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"

# From an unrelated working folder, with an empty home: a few turns and a screenshot.
mkdir -p "$tmp/elsewhere" "$shots"
cd "$tmp/elsewhere"
export LUDO_HOME=$tmp/home
unset LUDO_DATA_DIR
"$usr/bin/ludo" --version | grep -qx "ludo [0-9][0-9.]*" || fail "--version prints no version"
rm -f "$shots/installed_game.png"
"$usr/bin/ludo" --headless --script "$source/tests/install/installed_game.ludo" --shots "$shots"
[ -s "$shots/installed_game.png" ] || fail "the installed program took no screenshot"
for po in "$source"/po/*.po; do
  [ -e "$po" ] || continue
  lang=$(basename "$po" .po)
  out=$("$usr/bin/ludo" --headless --lang "$lang" --timing 2>&1)
  case $out in *"texts stay in English"*) fail "the installed program in $lang: $out" ;; esac
done
# The installed program finds its https module: a request to a closed port fails on the network.
echo '{"adVersion": 1, "zorvikgames": []}' >"$tmp/record.json"
set +e
out=$("$usr/bin/ludo" tool upload-promoted-games "$tmp/record.json" --database-url http://127.0.0.1:1 2>&1)
set -e
case $out in
  *"Database not written"*) case $out in *"https module"*) fail "the installed program has no https module: $out" ;; esac ;;
  *) fail "the upload to a closed port did not fail as a network error: $out" ;;
esac

# A moved prefix still finds its own data; without it, one clear line and a failure.
mv "$tmp/root/usr" "$tmp/moved"
"$tmp/moved/bin/ludo" --headless --timing >/dev/null
mv "$tmp/moved/share/ludo" "$tmp/data"
set +e
out=$("$tmp/moved/bin/ludo" --headless --timing 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] || fail "without its data the program exited with $status: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "without its data the program said more than one line: $out"
case $out in *"$tmp/moved/share/ludo"*) ;; *) fail "the missing-data line does not say where it looked: $out" ;; esac
# LUDO_DATA_DIR names the data's folder wherever it is.
LUDO_DATA_DIR=$tmp/data "$tmp/moved/bin/ludo" --headless --timing >/dev/null
echo "install_check: installed, ran from $tmp/elsewhere and from a moved prefix"
