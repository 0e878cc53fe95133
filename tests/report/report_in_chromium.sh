#!/bin/bash
# report_in_chromium.sh QUORVANE WORKDIR
#   The report of a synthetic 30-day session (made once in WORKDIR by make_session.py) and of
#   a short one, written by `quorvane report` and checked in Chromium (chromium_check.sh);
#   the screenshots stay in WORKDIR. Each report must stay within 2 MB.
set -euo pipefail
quorvane=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v chromium >/dev/null || { echo "skipped: chromium is not installed"; exit 77; }
mkdir -p "$work/log"

check() {  # check NAME DAYS
  local dir=$work/log/$1 report
  if [ ! -e "$dir/done" ]; then
    rm -rf "$dir"
    python3 "$here/make_session.py" "$dir" "$2" >"$work/$1.plan"
    touch "$dir/done"
  fi
  rm -f "$dir"-*.html
  report=$("$quorvane" report "$dir" -o "$work/$1.html")
  [ "$report" = "$work/$1.html" ] || { echo "report went to $report" >&2; exit 1; }
  size=$(stat -c %s "$report")
  echo "$1: $size bytes"
  [ "$size" -le $((2 * 1024 * 1024)) ] || { echo "$1: report over 2 MB" >&2; exit 1; }
  # Every planned stretch of the outer host's trouble shows up as at least one row (trouble
  # of the gateway alone is no outer outage).
  planned=$(grep -vc '^gateway ' "$work/$1.plan")
  rows=$(grep -o '<tr class="v[0-9]' "$report" | wc -l)
  [ "$rows" -ge "$planned" ] || { echo "$1: $rows outages and spells for $planned planned" >&2; exit 1; }
  rm -f "$work/$1.html.png"
  "$here/chromium_check.sh" "$report" "$work/$1.png"
}

rm -f "$work"/*.html
check short 0.02
check month 30
