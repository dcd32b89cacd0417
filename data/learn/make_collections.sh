#!/usr/bin/env bash
# Builds the game collections the learners read, from the professional 19x19 archive:
#   <out>/pro19-heldout.sgf      every 50th game in sorted path order (never learned from)
#   <out>/pro19-learn-<N>.sgf    the first N of the other games in a fixed shuffled order
# Usage: data/learn/make_collections.sh <out-dir> [N...]
set -euo pipefail
out=${1:?usage: make_collections.sh <out-dir> [N...]}
shift
sizes=("${@:-3000}")
archive=$(cd "$(dirname "$0")/../../.." && pwd)/shared/data/games/pro-aeb-19x19.tar.xz
[ -f "$archive" ] || archive=/work/shared/data/games/pro-aeb-19x19.tar.xz
mkdir -p "$out/unpacked"
[ -d "$out/unpacked/pro-aeb-19x19" ] || tar -xJf "$archive" -C "$out/unpacked"
# Files whose parentheses do not balance (a stray ")" at the end of a few records) are left
# out: the collection scanners carry a negative depth on, which would swallow every later game.
(cd "$out/unpacked" && find pro-aeb-19x19 -name '*.sgf' | LC_ALL=C sort | /usr/bin/python3 -c '
import sys
for path in sys.stdin:
    path = path.rstrip("\n")
    depth = low = 0
    value = escape = False
    for c in open(path, "rb").read():
        if value:
            if escape: escape = False
            elif c == 92: escape = True
            elif c == 93: value = False
        elif c == 91: value = True
        elif c == 40: depth += 1
        elif c == 41:
            depth -= 1
            low = min(low, depth)
    if depth == 0 and low == 0 and not value:
        print(path)
') > "$out/all.txt"
awk 'NR % 50 == 1' "$out/all.txt" > "$out/heldout.txt"
# The learning games in a fixed pseudo-random order, so any first N spans all eras and events.
awk 'NR % 50 != 1' "$out/all.txt" | shuf --random-source=<(yes norvu) > "$out/learn.txt"
(cd "$out/unpacked" && xargs -d '\n' cat < "$out/heldout.txt") > "$out/pro19-heldout.sgf"
for n in "${sizes[@]}"; do
  (cd "$out/unpacked" && head -n "$n" "$out/learn.txt" | xargs -d '\n' cat) > "$out/pro19-learn-$n.sgf"
done
wc -l "$out/heldout.txt" "$out/learn.txt" >&2
