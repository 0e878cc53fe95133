#!/bin/bash
# `make bench`: every benchmark of tests/bench/, figures printed beside their reference.
# Nothing here is a test: no figure fails the run.
set -u
cd "$(dirname "$0")/.."
echo "=== stop latency (network-namespace lab; needs root) ==="
tests/hosts/with-lab.sh tests/bench/stop_latency.sh
for bench in tests/bench/*.bench.sh; do
  [ -e "$bench" ] || continue
  echo
  echo "=== $(basename "$bench" .bench.sh) ==="
  "$bench"
done
