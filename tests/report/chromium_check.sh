#!/bin/bash
# chromium_check.sh REPORT.html PNG
#   Opens the report in Debian's Chromium, headless, from its file:// path with a new empty
#   profile and nothing from the network; fails unless the page loaded without a console
#   message (an error shows as one), its script ran (it marks <html data-script="ready">) and
#   the graph holds one shaded band per row of the episodes table. Saves a screenshot to PNG.
#   Exit 77 when Chromium is not installed.
set -uo pipefail
report=$1 png=$2
command -v chromium >/dev/null || { echo "skipped: chromium is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
url="file://$(realpath "$report")"

browse() {  # browse WHAT ARGS...: one headless run with its own empty profile
  local what=$1
  shift
  rm -rf "$work/profile" && mkdir "$work/profile"
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile" --enable-logging=stderr --v=0 "$@" "$url" \
    >"$work/$what.out" 2>"$work/$what.err"
}

fail() { echo "chromium_check: $report: $*" >&2; exit 1; }

browse dom --dump-dom || fail "chromium did not load the page (see $work/dom.err)"
if grep -a 'CONSOLE' "$work/dom.err"; then fail "the page wrote to the console (above)"; fi
grep -aq '<html[^>]*data-script="ready"' "$work/dom.out" || fail "the page's script did not run"
bands=$(grep -ao '<rect class="ep ' "$work/dom.out" | wc -l)
rows=$(grep -ao '<tr class="v[0-9]' "$work/dom.out" | wc -l)
[ "$bands" -eq "$rows" ] || fail "$bands shaded bands for $rows episodes"
echo "$report: loaded without console messages, script ran, $bands bands for $rows episodes"

# A headless screenshot now and then ends without one on a loaded machine although the page
# loaded above; one more try before failing, and chromium's own words when that fails too.
shot() { browse shot --window-size=1100,1900 --hide-scrollbars --screenshot="$png" && [ -s "$png" ]; }
shot || shot || { tail -n 20 "$work/shot.err" >&2; fail "no screenshot"; }
if grep -a 'CONSOLE' "$work/shot.err"; then fail "the page wrote to the console (above)"; fi
[ "$(stat -c %s "$png" 2>/dev/null || echo 0)" -gt 10000 ] || fail "the screenshot is empty"
echo "screenshot: $png"
