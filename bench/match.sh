#!/bin/bash
# A match of norvu against GNU Go: K referee processes in parallel, each playing its share of the
# games with alternating colours; the results are summed and the win rate is printed with its 95%
# Wilson interval, also by colour.
#
#   bench/match.sh [--games N] [--parallel K] [--threads T] [--size S] [--komi K] [--level L]
#                  [--time "MAIN BYO STONES"] [--out DIR] [--build DIR] [--norvu PATH]
#                  [--handicap H] [--opponent PATH] [--opponent-threads T] [--noponder]
#   bench/match.sh --sum DIR...      (sums the games of earlier runs' output directories)
#
# Defaults: 40 games, 4 in parallel, 8 threads each, 9x9, komi 7, level 10, "0 2 1".
# --handicap H: GNU Go (or the opponent) takes Black with H fixed handicap stones in every game
# and norvu plays White; the komi is still --komi (both engines add a point per handicap stone
# to White under area scoring).
# --opponent PATH: a second norvu binary (with --opponent-threads threads, default --threads)
# plays in place of GNU Go, which then only scores the finished games; the score printed is
# that of --norvu (the build under test).
# --noponder: no norvu thinks on the opponent's time (with --opponent both would otherwise
# compute at once and share the cores).
# DIR (default a fresh /tmp directory) receives per process: the referee's output (refereeK.txt),
# norvu's log stream (norvuK.log: search statistics of every move) and the game records
# (sgfK/gameN.sgf).  Games a referee could not finish (illegal move, score disagreement, crash)
# are counted as failures, not as results.
set -u

games=40
parallel=4
threads=8
size=9
komi=7
level=10
time_settings="0 2 1"
out=""
build="$(cd "$(dirname "$0")/.." && pwd)/build"
norvu=""
handicap=0
opponent=""
opponent_threads=""
ponder_args=()
sum_dirs=()

while [ $# -gt 0 ]; do
    case "$1" in
        --games) games="$2"; shift 2 ;;
        --parallel) parallel="$2"; shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
        --size) size="$2"; shift 2 ;;
        --komi) komi="$2"; shift 2 ;;
        --level) level="$2"; shift 2 ;;
        --time) time_settings="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        --build) build="$2"; shift 2 ;;
        --norvu) norvu="$2"; shift 2 ;;
        --handicap) handicap="$2"; shift 2 ;;
        --opponent) opponent="$2"; shift 2 ;;
        --opponent-threads) opponent_threads="$2"; shift 2 ;;
        --noponder) ponder_args=(--noponder); shift ;;
        --sum) shift; sum_dirs=("$@"); break ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done

summarise() {
    cat "$@" | awk '
    function wilson(w, n,    z, p, c, h, lo, hi) {
        if (n == 0) return "no games"
        z = 1.96; p = w / n
        c = (p + z * z / (2 * n)) / (1 + z * z / n)
        h = z * sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n)
        lo = c - h < 0 ? 0 : c - h; hi = c + h > 1 ? 1 : c + h  # rounding at 0% and 100%
        return sprintf("%.1f of %d: %.1f%% (95%% interval %.1f%% to %.1f%%)", w, n, 100 * p, 100 * lo, 100 * hi)
    }
    /^game [0-9]+: norvu \((black|white)\) (wins|loses|draws)$/ {
        colour = substr($4, 2, length($4) - 2)
        v = $5 == "wins" ? 1 : $5 == "draws" ? 0.5 : 0
        n[colour]++; w[colour] += v; total++; wins += v
    }
    /passed, [0-9]+ failed$/ { failed += $3 }
    END {
        print "norvu overall " wilson(wins, total)
        print "  as black " wilson(w["black"], n["black"])
        print "  as white " wilson(w["white"], n["white"])
        print "failed games (not counted): " failed + 0
    }'
}

if [ ${#sum_dirs[@]} -gt 0 ]; then
    files=()
    for d in "${sum_dirs[@]}"; do files+=("$d"/referee*.txt); done
    summarise "${files[@]}"
    exit 0
fi

[ -n "$norvu" ] || norvu="$build/norvu"
referee="$build/tests/frontend_referee"
[ -n "$opponent_threads" ] || opponent_threads="$threads"
for f in "$norvu" "$referee" ${opponent:+"$opponent"}; do
    [ -x "$f" ] || { echo "missing $f" >&2; exit 2; }
done
[ "$parallel" -ge 1 ] && [ "$games" -ge 1 ] || { echo "games and parallel must be at least 1" >&2; exit 2; }
[ "$parallel" -le "$games" ] || parallel="$games"
[ -n "$out" ] || out="$(mktemp -d /tmp/norvu_match_XXXXXX)"
mkdir -p "$out"

# Shares: as even as possible, and even numbers first, so that each referee (which gives norvu
# Black in its odd-numbered games) plays both colours equally where the total allows.
declare -a share
pairs=$((games / 2))
for ((k = 0; k < parallel; k++)); do share[k]=$((2 * (pairs / parallel))); done
for ((k = 0; k < pairs % parallel; k++)); do share[k]=$((share[k] + 2)); done
if [ $((games % 2)) -eq 1 ]; then
    # The odd game goes to the smallest share.
    k_min=0
    for ((k = 1; k < parallel; k++)); do [ "${share[k]}" -lt "${share[k_min]}" ] && k_min=$k; done
    share[k_min]=$((share[k_min] + 1))
fi

against="GNU Go level $level"
[ -z "$opponent" ] || against="$opponent with $opponent_threads threads (scored by GNU Go level $level)"
[ "$handicap" -eq 0 ] || against="$against taking $handicap stones, norvu White"
echo "match: $games games of ${size}x${size}, komi $komi, time_settings \"$time_settings\", against $against;" \
     "$parallel referees in parallel, norvu with $threads threads each; output in $out"

pids=()
for ((k = 0; k < parallel; k++)); do
    [ "${share[k]}" -gt 0 ] || continue
    mkdir -p "$out/sgf$k"
    wrapper="$out/norvu$k.sh"
    printf '#!/bin/sh\nexec "%s" "$@" 2>>"%s"\n' "$norvu" "$out/norvu$k.log" > "$wrapper"
    chmod +x "$wrapper"
    opponent_args=()
    if [ -n "$opponent" ]; then
        owrapper="$out/opponent$k.sh"
        printf '#!/bin/sh\nexec "%s" "$@" 2>>"%s"\n' "$opponent" "$out/opponent$k.log" > "$owrapper"
        chmod +x "$owrapper"
        opponent_args=(--opponent "$owrapper" --opponent-threads "$opponent_threads")
    fi
    "$referee" --norvu "$wrapper" --games "${share[k]}" --level "$level" --size "$size" --komi "$komi" \
        --time "$time_settings" --threads "$threads" --sgf-dir "$out/sgf$k" --handicap "$handicap" \
        "${opponent_args[@]}" "${ponder_args[@]}" \
        > "$out/referee$k.txt" 2> "$out/referee$k.err" &
    pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

# Sum the per-game lines "game N: norvu (black|white) wins|loses|draws".
summarise "$out"/referee*.txt
