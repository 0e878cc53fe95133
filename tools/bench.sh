#!/bin/sh
# Prints the figures of quorvane.exe beside their goals (`make bench`). Everything runs under
# Wine on a private Xvfb display, in the Windows build's prefix. Timings vary with the
# machine's load: read them as orders of magnitude against the goals, never as test results.
set -eu
cd "$(dirname "$0")/.."
build="$PWD/build/windows"
exe="$build/src/quorvane.exe"
[ -f "$exe" ] || { echo "bench: build the windows preset first (make windows)" >&2; exit 1; }

size=$(stat -c %s "$exe")
echo "quorvane.exe size: $size bytes ($(awk "BEGIN { printf \"%.2f\", $size / 1048576 }") MB)   goal <= 2 MB"

xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  run="$0 $1"
  $run --start
  $run "$2/tests/bench/log_box_bench.exe"
  $run "$2/tests/bench/gui_bench.exe"
  $run --stop' "$PWD/tools/wine-run.sh" "$build/wineprefix" "$build" 2>&1 |
  iconv -f GB18030 -t UTF-8 -c
