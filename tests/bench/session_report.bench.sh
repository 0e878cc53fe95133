#!/bin/bash
# The report of a synthetic 30-day session (2.6 million flow lines per target, ~190 MB):
# `quorvane report` time and peak memory beside `cat` and `wc -l` over the same files, and
# the page's size. Goals: 10 s, 64 MB, 2 MB. QV_BENCH_DAYS shortens it. The directory is
# made once in build/bench-report/ and kept.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
quorvane=$root/build/native/src/quorvane
days=${QV_BENCH_DAYS:-30}
work=$root/build/bench-report
session=$work/log/days-$days
mkdir -p "$work/log"
if [ ! -e "$session/done" ]; then
  rm -rf "$session"
  echo "making a $days-day session directory (once)..."
  python3 "$root/tests/report/make_session.py" "$session" "$days" >/dev/null || exit 1
  touch "$session/done"
fi
files=("$session/IP/1.流水记录.txt" "$session/外网/1.流水记录.txt")
echo "input: $(cat "${files[@]}" | wc -c) bytes, $(cat "${files[@]}" | wc -l) lines"

measure() {  # measure LABEL COMMAND...: wall time and peak memory of COMMAND
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r seconds kb <"$work/time"
  printf '%-22s %7s s  %7s MB peak\n' "$label" "$seconds" "$((kb / 1024))"
}

rm -f "$work/report.html" "$work"/report\(*\).html
measure "quorvane report" "$quorvane" report "$session" -o "$work/report.html"
measure "reference: cat" cat "${files[@]}"
measure "reference: wc -l" wc -l "${files[@]}"
echo "report size: $(stat -c %s "$work/report.html") bytes (goal <= 2097152; 10 s, 64 MB)"
