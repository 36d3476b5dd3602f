#!/usr/bin/env bash
# Two copies of the game at once on one data folder: the copy that starts second says that the
# game is already running and does not save; the first copy's saved game is neither removed nor
# replaced, and the dice record and the analytics queue stay in use (nothing is moved aside).
#   two_copies_check.sh LUDO SOURCE_DIR WORK_DIR
set -euo pipefail
ludo=$1 source=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
export LUDO_HOME=$work/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
save=$LUDO_HOME/data/savedgame.json
fail() { echo "two_copies_check: $*" >&2; exit 1; }

# A game left with the window is saved.
"$ludo" --headless --script "$source/tests/app/two_copies_first.ludo" >"$work/saving.log" 2>&1 ||
  fail "the game that saves failed: $(cat "$work/saving.log")"
[ -f "$save" ] || fail "no game was saved"
cp "$save" "$work/saved.json"

# The first copy runs (on its menu, with the saved game to resume) until it is told to end.
"$ludo" --headless >"$work/first.log" 2>&1 &
first=$!
trap 'kill $first 2>/dev/null || true' EXIT
for _ in $(seq 1 300); do
  grep -q "Scene Changed" "$work/first.log" && break
  kill -0 $first 2>/dev/null || fail "the first copy ended early: $(cat "$work/first.log")"
  sleep 0.1
done

# The second copy plays a game of its own.
"$ludo" --headless --script "$source/tests/app/two_copies_second.ludo" >"$work/second.log" 2>&1 ||
  fail "the second copy failed: $(cat "$work/second.log")"
kill -0 $first 2>/dev/null || fail "the first copy ended while the second ran: $(cat "$work/first.log")"
[ -f "$save" ] || fail "the second copy removed the first copy's saved game"
cmp -s "$save" "$work/saved.json" || fail "the second copy replaced the first copy's saved game"
grep -q "this copy does not save its game" "$work/second.log" || fail "the second copy did not say it does not save"

kill -TERM $first
wait $first || fail "the first copy did not end cleanly: $(cat "$work/first.log")"
trap - EXIT
cmp -s "$save" "$work/saved.json" || fail "the first copy's saved game changed"
! grep -q "already running" "$work/first.log" || fail "the first copy thought another was running"
for log in "$work/first.log" "$work/second.log"; do
  ! grep -E "could not be stored|was damaged|was unreadable|cannot use" "$log" || fail "a store failed in $log"
done
echo "two_copies_check: the second copy left the first copy's saved game, dice record and analytics alone"
