#!/usr/bin/env bash
# Gathers the network's training records from every learning game of the professional 19x19
# collection, in slices small enough that each "nettune" run holds all of its slice in memory:
#   <coll>/pro19-slice-KK.sgf         games KK*S+1 .. (KK+1)*S of <coll>/learn.txt
#   <out>/sliceKK/nettune_{train,test}.bin    the records of that slice
#   <out>/heldout/nettune_{train,test}.bin    the records of the held-out games (never trained on)
# <coll> is made by data/learn/make_collections.sh (learn.txt, heldout.txt, unpacked/).  Slices
# whose records exist are kept, so an interrupted run carries on where it stopped.
#
#   data/learn/gather_network_records.sh <coll> <out> [games per slice] [parallel runs]
set -euo pipefail
coll=${1:?usage: gather_network_records.sh <coll> <out> [games per slice] [parallel runs]}
out=${2:?usage: gather_network_records.sh <coll> <out> [games per slice] [parallel runs]}
per_slice=${3:-2000}
parallel=${4:-3}
top=$(cd "$(dirname "$0")/../.." && pwd)
gather=${NORVU_GATHER:-$top/build/data/learn/gather_network_records}
[ -x "$gather" ] || { echo "missing $gather (build the project first)" >&2; exit 2; }
coll=$(cd "$coll" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)

# One slice: its collection file, then its records in a folder of its own; the files are written
# under a temporary name first so that a stopped run leaves no half slice behind.
run_slice() {
    local name=$1 list=$2
    local dir="$out/$name"
    [ -f "$dir/nettune_test.bin" ] && return 0
    local sgf="$coll/pro19-$name.sgf"
    (cd "$coll/unpacked" && xargs -d '\n' cat < "$list") > "$sgf"
    rm -rf "$dir.part" && mkdir -p "$dir.part"
    "$gather" "$sgf" "$dir.part" > "$dir.part/log.txt" 2>&1
    mv "$dir.part" "$dir"
    echo "$name: $(tail -n 1 "$dir/log.txt")" >&2
}

lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
split -d -a 2 -l "$per_slice" "$coll/learn.txt" "$lists/slice"
cp "$coll/heldout.txt" "$lists/heldout"

running=0
for list in "$lists"/heldout "$lists"/slice*; do
    run_slice "$(basename "$list")" "$list" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait
ls -d "$out"/slice* | wc -l | xargs echo "slices gathered:" >&2
