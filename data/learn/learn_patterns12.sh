#!/usr/bin/env bash
# Learns the 12-point pattern list of the move prior from a game collection:
#   data/learn/learn_patterns12.sh <collection.sgf> <games> <jobs> <passes> <work-dir>
# gathers the candidate teams of the first <games> games in slices of 500 (slice k seeded with
# k+1, <jobs> slices at once; a slice whose team file exists is kept), then fits the pattern
# multipliers for <passes> passes with the built-in feature multipliers and the five fixed rows
# held, leaving r_fparam<pass>.txt in <work-dir> (install with install_pattern_weights.py).
set -euo pipefail
collection=$(realpath "${1:?usage: learn_patterns12.sh <collection.sgf> <games> <jobs> <passes> <work-dir>}")
games=${2:?}
jobs=${3:?}
passes=${4:?}
work=${5:?}
here=$(cd "$(dirname "$0")" && pwd)
learner=${LEARNER:-$here/../../build/data/learn/learn_patterns12}
mkdir -p "$work"
cd "$work"
slices=$(( (games + 499) / 500 ))
seq 0 $((slices - 1)) | xargs -P "$jobs" -I{} sh -c '
  k={}; [ -f slice$k.teams ] && exit 0
  count=$(( '"$games"' - 500 * k )); [ $count -gt 500 ] && count=500
  "'"$learner"'" gather "'"$collection"'" $((500 * k)) $count slice$k.teams.part $((k + 1)) 2> gather$k.log &&
  mv slice$k.teams.part slice$k.teams'
fixed=fixed-rows.txt
/usr/bin/python3 "$here/install_pattern_weights.py" --print-fixed > "$fixed"
files=()
for k in $(seq 0 $((slices - 1))); do files+=("slice$k.teams"); done
"$learner" fit "$passes" "$fixed" "${files[@]}" 2> fit.log
grep '^pass ' fit.log | tail -2
