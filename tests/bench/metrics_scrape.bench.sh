#!/bin/bash
# /metrics latency of quorvane --metrics-listen while 200 idle connections and a slow client
# (a request head one byte every 0.5 s) are held open; beside it the latency with no other
# client, and the program's threads and resident memory with the connections held.
# Needs root (a network-namespace lab); prints figures, asserts nothing.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${QV_LAB_CLI:-}" ]; then
  exec "$root/tests/hosts/with-lab.sh" "$0" "$@"
fi
exec /usr/bin/python3 -B "$root/tests/bench/metrics_scrape_bench.py" "$root/build/native/src/quorvane"
