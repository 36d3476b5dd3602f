#!/usr/bin/env bash
# The game in a real window on a virtual display of its own (Xvfb, on a display number it finds
# free): a still screen left alone draws a handful of frames and then sleeps, while the selection
# screen's endless Play-button animation keeps drawing. Frames are counted through --timing.
#   idle_window_check.sh LUDO
# Exits 77 (skipped) where Xvfb is not installed.
set -euo pipefail
ludo=$1
command -v Xvfb >/dev/null || { echo "idle_window_check: skipped: Xvfb is not installed (the xvfb package)"; exit 77; }
tmp=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "idle_window_check: $*" >&2; exit 1; }

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
display=:$(head -1 "$tmp/display")

# Frames the game drew in a window left alone for SECONDS, from its own count at exit (Ctrl-C).
frames() {
  local seconds=$1; shift
  local out
  out=$(env -u SDL_VIDEODRIVER -u CI DISPLAY="$display" LUDO_HOME="$tmp/home" SDL_AUDIODRIVER=dummy \
        timeout -s INT "$seconds" "$ludo" --timing "$@" 2>&1 || true)
  grep -q "after start (window)" <<<"$out" || fail "no window opened on $display: $out"
  sed -n 's/^\([0-9]*\) frames drawn.*/\1/p' <<<"$out"
}

still=$(frames 5 --gallery)
echo "idle_window_check: the gallery, left for 5 s, drew $still frames"
[ -n "$still" ] && [ "$still" -le 6 ] || fail "a still screen drew ${still:-no} frames in 5 s; it should sleep"

moving=$(frames 3)
echo "idle_window_check: the selection screen, left for 3 s, drew $moving frames"
[ -n "$moving" ] && [ "$moving" -ge 30 ] || fail "the selection screen's animation drew only ${moving:-no} frames in 3 s"
