#!/bin/bash
# The metrics server beside hostile clients: scrape latency, scrapes answered and the
# program's CPU with 256 clients that send requests and never read (held, then reconnecting
# as a flood) and with 250 request heads of nearly 8 KiB left unfinished and trickled a byte
# at a time; beside each, the same figures of the server with no other client.
# Needs root (a network-namespace lab); prints figures, asserts nothing.
# QUORVANE=PATH measures another build of the program.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${QV_LAB_CLI:-}" ]; then
  exec "$root/tests/hosts/with-lab.sh" "$0" "$@"
fi
exec /usr/bin/python3 -B "$root/tests/bench/metrics_hostile_bench.py" \
  "${QUORVANE:-$root/build/native/src/quorvane}"
