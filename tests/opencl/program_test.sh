#!/usr/bin/env bash
# norvu-opencl from outside (argument: the program): on this machine's device it reports the
# platforms and devices, selects one, builds its kernels, uploads the weights and plays; with no
# OpenCL platform at all it says so and ends with status 1 at start-up.
set -uo pipefail
prog=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  echo "--- standard error:"
  cat "$work/err"
  failed=1
}

# The report, line by line from "Initializing OpenCL" on (one platform and device at least).
printf 'boardsize 19\nclear_board\nplay b q16\nplay w d4\nplay b c16\ntime_settings 0 1 1\ngenmove w\npredict\nquit\n' |
  "$prog" --gtp --threads 4 --noponder >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
patterns=(
  '^Initializing OpenCL$' '^Detected [1-9][0-9]* OpenCL platforms$'
  '^Platform version: OpenCL ' '^Platform profile: ' '^Platform name:    ' '^Platform vendor:  '
  '^Device name:   [^ ]' '^Device type:   (CPU|GPU|R U SERIOUS\?)$' '^Device vendor: '
  '^Device driver: ' '^Device speed:  [0-9]+ Mhz$' '^Device cores:  [0-9]+ CU$'
  '^Device score:  [1-9][0-9]*$'
)
mapfile -t log < <(sed -n '/^Initializing OpenCL$/,$p' "$work/err")
for i in "${!patterns[@]}"; do
  [[ "${log[$i]:-}" =~ ${patterns[$i]} ]] || fail "report line $i: '${log[$i]:-}' !~ ${patterns[$i]}"
done
device=$(sed -n 's/^Device name:   //p' "$work/err" | head -1)
grep -qxF "Selected device: $device" "$work/err" || fail "selection line of '$device'"
selection=$(sed -n '/^Selected platform: /,$p' "$work/err")
[[ "$selection" =~ ^Selected\ platform:\ [^$'\n']+$'\n'Selected\ device:\ [^$'\n']+$'\n'with\ OpenCL\ [0-9]\.[0-9]\ capability$'\n'Wavefront/Warp\ size:\ [1-9][0-9]*$'\n'Transfering\ weights\ to\ GPU\.\.\.done ]] ||
  fail "selection, wavefront and upload lines"
grep -q 'Error' "$work/err" && fail "an error was reported"
mapfile -t replies < <(grep -v '^$' "$work/out")
[ "${#replies[@]}" -eq 9 ] || fail "${#replies[@]} replies, expected 9: ${replies[*]}"
[[ "${replies[6]:-}" =~ ^=\ ([a-hj-t]([1-9]|1[0-9])|pass|resign)$ ]] || fail "genmove reply '${replies[6]:-}'"

# No OpenCL platform: an empty vendor folder for the ICD loader.
mkdir "$work/no-vendors"
printf 'name\nquit\n' | OCL_ICD_VENDORS="$work/no-vendors" "$prog" --gtp >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "without a platform: exit status $status, expected 1"
[ -s "$work/out" ] && fail "without a platform: replies were written"
expected=$'Initializing OpenCL\nclGetPlatformIDs\nOpenCL set-up failed: no usable OpenCL device or kernel program; exiting'
[ "$(sed -n '/^Initializing OpenCL$/,$p' "$work/err")" = "$expected" ] || fail "without a platform: the log"

[ "$failed" -eq 0 ] && echo "norvu-opencl checks passed"
exit "$failed"
