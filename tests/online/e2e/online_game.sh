#!/bin/bash
# One game server and two headless games, each with its own LUDO_HOME: one hosts a two-seat room
# with house rules, the other joins it by its code, and both play it to the game-over screen while
# the server is killed (SIGKILL) and started again in the middle. Both must end with the same
# finishing order, and each checks every roll of the game from the room's log.
#   online_game.sh LUDO SCRIPTS_DIR SHOTS_DIR WORK_DIR
set -u
ludo=$1 here=$2 shots=$3 work=$4
# The whole run is bounded: past this many seconds everything it started is killed and it fails.
limit=${ONLINE_GAME_SECONDS:-600}
rm -rf "$work" && mkdir -p "$work" "$shots" || exit 1
server_pid= host_pid= join_pid=
cleanup() { for p in $server_pid $host_pid $join_pid; do kill -9 "$p" 2>/dev/null; done; }
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
fail() { echo "online game: $*" >&2; for f in "$work"/*.log; do echo "== $f" >&2; tail -n 40 "$f" >&2; done; exit 1; }
late() { [ "$SECONDS" -ge "$limit" ] && fail "still running after $limit s: $1"; return 0; }

# The server takes a free loopback port the first time, and the same port again after its restart.
port=0 starts=0
serve() {
    starts=$((starts + 1))
    local out="$work/server$starts.log"
    "$ludo" serve --listen "127.0.0.1:$port" --data "$work/server" >"$out" 2>&1 &
    server_pid=$!
    for _ in $(seq 1 400); do
        seen=$(grep -o "ready on ws://127.0.0.1:[0-9]*/" "$out" | head -1)
        if [ -n "$seen" ]; then
            port=${seen##*:} port=${port%/}
            url="ws://127.0.0.1:$port/"
            return 0
        fi
        kill -0 "$server_pid" 2>/dev/null || fail "the server did not start"
        sleep 0.05
    done
    fail "the server did not say where it listens"
}
wait_for() {  # FILE TEXT SECONDS
    for _ in $(seq 1 $(($3 * 20))); do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        late "waiting for '$2'"
        sleep 0.05
    done
    fail "no '$2' in $1 after $3 s"
}
play() {  # NAME SCRIPT
    mkdir -p "$work/$1"
    LUDO_HOME="$work/$1" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "$ludo" --headless --server "$url" --script "$2" --shots "$shots" >"$work/$1.log" 2>&1 &
}

serve
play host "$here/host.ludo"
host_pid=$!
wait_for "$work/host.log" "Online: seat 0 in room" 30
code=$(grep -o "Online: seat 0 in room [A-Z0-9]*" "$work/host.log" | head -1 | awk '{print $NF}')
[ ${#code} -eq 6 ] || fail "no room code in the host's log"
sed "s/@CODE@/$code/" "$here/join.ludo.in" >"$work/join.ludo"
play join "$work/join.ludo"
join_pid=$!

# In the middle of the game: the server is killed and started again.
wait_for "$work/host.log" "Online: the game starts" 30
sleep 3
grep -q "GAME OVER" "$work/host.log" && fail "the game ended before the server could be killed"
kill -9 "$server_pid"
wait "$server_pid" 2>/dev/null
wait_for "$work/host.log" "Online: reconnecting" 30
wait_for "$work/join.log" "Online: reconnecting" 30
serve

finish() {  # PID NAME
    while kill -0 "$1" 2>/dev/null; do
        late "$2's game"
        sleep 0.2
    done
    wait "$1" || fail "$2's script failed"
}
finish "$host_pid" "the host"
host_pid=
finish "$join_pid" "the joiner"
join_pid=
order() { grep -o "WINNER ADDED TO THE LIST =>[0-9]" "$1" | tr -d '\n'; }
[ -n "$(order "$work/host.log")" ] || fail "the host saw no winner"
[ "$(order "$work/host.log")" = "$(order "$work/join.log")" ] || fail "the two games ended in different orders"
grep -q "Online: game over, order" "$work/host.log" || fail "the server's game over did not reach the host"
grep -q "Online: seat 1 in room $code, rules family" "$work/join.log" || fail "the joiner was not given the room's rules"
for who in host join; do
    grep -q "Check the dice: All [0-9]* rolls check out" "$work/$who.log" || fail "the $who's dice did not check out"
done
echo "online game: room $code played to the end on both screens, order $(order "$work/host.log")"
