#!/bin/bash
# A 30-day session (two targets, 5.2 million probes) at full speed with a scripted prober:
# memory after the first hour beside the end, the statistics beside an exact computation.
# QV_BENCH_DAYS shortens it.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/build/native/tests/bench/long_session" "${QV_BENCH_DAYS:-30}"
