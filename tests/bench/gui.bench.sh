#!/bin/sh
# quorvane.exe under Wine, on a private Xvfb display, in the Windows build's prefix: size, the
# log box at a million lines, start to the painted window, the GUI thread during a session.
# Timings vary with the machine's load: orders of magnitude against the goals, not results.
set -eu
cd "$(dirname "$0")/../.."
build="$PWD/build/windows"
exe="$build/src/quorvane.exe"
[ -f "$build/tests/bench/gui_bench.exe" ] || { echo "build the windows preset first" >&2; exit 1; }

size=$(stat -c %s "$exe")
echo "quorvane.exe size: $size bytes ($(awk "BEGIN { printf \"%.2f\", $size / 1048576 }") MB)   goal <= 2 MB"

xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  run="$0 $1"
  $run --start
  $run "$2/tests/bench/log_box_bench.exe"
  $run "$2/tests/bench/gui_bench.exe"
  $run --stop' "$PWD/tools/wine-run.sh" "$build/wineprefix" "$build" 2>&1 |
  iconv -f GB18030 -t UTF-8 -c
