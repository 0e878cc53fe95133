#!/bin/sh
# The line graph: its model over a 30-day session (native, time per probe and memory beside
# keeping every probe), and what the open window costs quorvane.exe under Wine (CPU of a
# loopback session, graph open beside closed). QV_BENCH_DAYS shortens the first.
set -eu
cd "$(dirname "$0")/../.."
native="$PWD/build/native/tests/bench/live_graph_bench"
build="$PWD/build/windows"
[ -x "$native" ] && "$native" "${QV_BENCH_DAYS:-30}" || echo "build the native preset first" >&2
[ -f "$build/tests/bench/graph_bench.exe" ] || { echo "build the windows preset first" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  run="$0 $1"
  $run --start
  $run "$2/tests/bench/graph_bench.exe"
  $run --stop' "$PWD/tools/wine-run.sh" "$build/wineprefix" "$build" 2>&1 |
  iconv -f GB18030 -t UTF-8 -c
