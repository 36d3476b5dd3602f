#!/usr/bin/env bash
# Packs build folder $1 with `cpack -G DEB` into a temporary folder and checks the package: its
# name, section, description, dependencies from dpkg-shlibdeps, Debian's layout, and lintian.
#   package_check.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package_check: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log") || { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$tmp/ludo_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$tmp")"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ludo ] || fail "the package is called $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version)"
[ "$(field Section)" = games ] || fail "the package's section is $(field Section)"
[ -n "$(field Description)" ] || fail "the package has no description"
depends=$(field Depends)
for lib in libc6 libcpp-httplib0.11 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 fonts-dejavu-core; do
  case ", $depends," in *", $lib "*|*", $lib,"*) ;; *) fail "the package does not depend on $lib: $depends" ;; esac
done
contents=$(dpkg-deb -c "$deb")
for f in ./usr/games/ludo ./usr/lib/ludo/ludo-https.so ./usr/share/ludo/PositionsData/MovableBoardPositions.json ./usr/share/man/man6/ludo.6.gz; do
  grep -q " $f\$" <<<"$contents" || fail "$f is not in the package"
done
! grep -q " ./usr/bin/" <<<"$contents" || fail "the package still has /usr/bin"
for po in "$(dirname "$0")"/../../po/*.po; do
  [ -e "$po" ] || continue
  f=./usr/share/locale/$(basename "$po" .po)/LC_MESSAGES/ludo.mo
  grep -q " $f\$" <<<"$contents" || fail "$f is not in the package"
done
report=$(lintian --fail-on error "$deb" 2>&1) || { echo "$report"; fail "lintian reports errors"; }
echo "package_check: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"
