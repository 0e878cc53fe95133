#!/bin/bash
# The bandwidth test's result behind 50 MB of program output: the read and parse of both
# editions (speed_parse_bench, the same portable code; quorvane.exe's under Wine when the
# Windows build is there), `quorvane speedtest` end to end with a fake program printing the
# 50 MB, and `cat` of the same bytes as the reference. Goal: 50 ms for the read and parse.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$root/build/native
windows=$root/build/windows
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "--- terminal edition (Linux)"
"$native/tests/bench/speed_parse_bench" "$work/bench.txt"

# The fake prints the file; quorvane captures it in DIR/speedtest.txt and reads the result.
mkdir "$work/dir"
cp "$native/tests/qv_fake_speedtest" "$work/dir/speedtest"
{
  printf '\n   Speedtest by Ookla\n\n     Server: Example Net (id 7)\n        ISP: Example ISP\n'
  printf '    Latency:    12.34 ms   (0.52 ms jitter)\n   Download:    94.12 Mbps (x)\n'
  printf '     Upload:    40.55 Mbps (x)\n'
  yes | head -c $((50 * 1024 * 1024))
} >"$work/output.txt"
ms() { echo $((($(date +%s%N) - $1) / 1000000)); }
start=$(date +%s%N)
QV_FAKE_OUTPUT=$work/output.txt "$native/src/quorvane" speedtest --dir "$work/dir" >/dev/null
code=$?
echo "  quorvane speedtest, fake printing 50 MB: $(ms "$start") ms end to end (exit $code)"
start=$(date +%s%N)
"$work/dir/speedtest" --output "$work/output.txt" >"$work/copy.txt"
echo "  reference: the fake alone into a file:   $(ms "$start") ms"
start=$(date +%s%N)
cat "$work/output.txt" >/dev/null
echo "  reference: cat of the 50 MB:              $(ms "$start") ms"

echo "--- quorvane.exe's code under Wine"
if [ -f "$windows/tests/bench/speed_parse_bench.exe" ]; then
  "$root/tools/wine-run.sh" "$windows/wineprefix" "$windows/tests/bench/speed_parse_bench.exe" \
    'C:\windows\temp\qv-speed-bench.txt' 2>&1
else
  echo "  build the windows preset first"
fi
