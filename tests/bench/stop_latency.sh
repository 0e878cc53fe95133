#!/bin/bash
# Runs inside a lab's client namespace (tests/hosts/with-lab.sh): the stop benchmark against
# the lab's silent host, natively and, when built, under Wine with a prefix of its own whose
# wineserver lives in this namespace.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
stops=${QV_BENCH_STOPS:-50}
echo "Stop latency, Linux (native):"
"$root/build/native/tests/bench/stop_latency" "$QV_LAB_BLACKHOLE" "$stops"
exe=$root/build/windows/tests/bench/stop_latency.exe
if [ -f "$exe" ]; then
  prefix=$root/build/windows/wineprefix-lab
  echo "Stop latency, Windows build under Wine:"
  "$root/tools/wine-run.sh" "$prefix" --start
  "$root/tools/wine-run.sh" "$prefix" "$exe" "$QV_LAB_BLACKHOLE" "$stops"
  "$root/tools/wine-run.sh" "$prefix" --stop
fi
