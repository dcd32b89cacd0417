#!/bin/bash
# Visits per second of the Windows norvu.exe under wine against the Linux norvu: each answers one
# genmove on the same 19x19 position with the same threads and main time, the two taking turns,
# and the best rate of each over the runs (from the search statistics, "<visits> visits, <nodes>
# nodes, <rate> vps"; the best, because other work on the machine only ever slows a run) is
# printed with their ratio.
#
#   bench/windows_speed.sh [--threads T] [--main-time SECONDS] [--runs R] [--linux PATH]
#                          [--windows PATH] [--logs DIR]
#
# Defaults: 4 threads, 300 s of main time (the budget of the move is about 4 s), 3 runs each,
# build/norvu and build-windows/norvu.exe.  The logs are those of the last runs.  DIR (default a fresh /tmp directory, removed after) receives each
# program's replies and log stream: linux.out, linux.log, windows.out, windows.log.  Without a
# WINEPREFIX in the environment a fresh wine prefix is made and removed after.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
threads=4
main_time=300
runs=3
linux=$top/build/norvu
windows=$top/build-windows/norvu.exe
logs=""

while [ $# -gt 0 ]; do
    case "$1" in
        --threads) threads="$2"; shift 2 ;;
        --main-time) main_time="$2"; shift 2 ;;
        --runs) runs="$2"; shift 2 ;;
        --linux) linux="$2"; shift 2 ;;
        --windows) windows="$2"; shift 2 ;;
        --logs) logs="$2"; shift 2 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done

scratch=$(mktemp -d)
own_prefix=""
cleanup() {
    if [ -n "$own_prefix" ]; then wineserver -k >/dev/null 2>&1 || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
[ -n "$logs" ] || logs=$scratch/logs
mkdir -p "$logs"
export WINEDEBUG=-all
if [ -z "${WINEPREFIX:-}" ]; then
    own_prefix=1
    export WINEPREFIX=$scratch/prefix
    mkdir -p "$WINEPREFIX"
    wineserver -p
    wineboot -i >/dev/null 2>&1
fi

# A position off the opening table, White to move.
commands="play b q16
play w d4
play b r4
time_settings $main_time 0 0
genmove w
quit"

rate() {  # name, program and its arguments: runs it and prints its search's visits per second
    local name=$1 r
    shift
    printf '%s\n' "$commands" | "$@" --gtp --noponder --threads "$threads" >"$logs/$name.out" 2>"$logs/$name.log"
    r=$(tr -d '\r' <"$logs/$name.log" | sed -n 's/^[0-9]* visits, [0-9]* nodes, \([0-9]*\) vps$/\1/p' | tail -n 1)
    if [ -z "$r" ]; then
        echo "no search statistics from the $name program (see $logs)" >&2
        exit 1
    fi
    echo "$r"
}

linux_vps=0
windows_vps=0
for _ in $(seq "$runs"); do
    r=$(rate linux "$linux")
    [ "$r" -le "$linux_vps" ] || linux_vps=$r
    r=$(rate windows wine "$windows")
    [ "$r" -le "$windows_vps" ] || windows_vps=$r
done
awk -v l="$linux_vps" -v w="$windows_vps" -v t="$threads" -v n="$runs" 'BEGIN {
    printf "visits per second on 19x19, %d threads, best of %d runs: Linux norvu %d, norvu.exe under wine %d (%.2fx)\n", t, n, l, w, w / l
}'
