#!/bin/bash
# CPU of a logged session with the route watch on beside one with it off, side by side
# against the five-hop route of a chain lab (tests/hosts/chain-lab.sh), and the watch's packet
# rate. CPU is read from the scheduler at the edges of a few windows, so start-up drops out.
# Needs root (network namespaces); prints figures, asserts nothing.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" != 0 ]; then echo "skipped: needs root for network namespaces"; exit 0; fi
quorvane=$root/build/native/src/quorvane
chain=$root/tests/hosts/chain-lab.sh
window=${QV_BENCH_WINDOW:-10}
rounds=${QV_BENCH_ROUNDS:-3}
run="bench-$$"
work=$(mktemp -d)
"$chain" sweep
"$chain" up "$run" $$ || { echo "cannot build the chain lab"; exit 0; }
trap 'kill $on $off 2>/dev/null; "$chain" down "$run"; rm -rf "$work"' EXIT
mkdir "$work/on" "$work/off"
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d", sum }'; }
session() {  # session DIR [OPTION]: a JSON session in the lab's client namespace
  ip netns exec "qvchain-$run-cli" "$quorvane" --json --log --dir "$1" --gateway 198.18.0.1 \
    --outer 198.18.4.2 "${@:2}" >"$1/events.json" 2>/dev/null &
}
session "$work/on"
on=$!
session "$work/off" --no-route-watch
off=$!
sleep 3  # past the start and the first trace
# The namespace exec leaves quorvane as the child of `ip`; exec replaces it, so $! is it.
a0=$(cpu_ns $on) b0=$(cpu_ns $off)
for _ in $(seq "$rounds"); do
  sleep "$window"
  a1=$(cpu_ns $on) b1=$(cpu_ns $off)
  echo "$(((a1 - a0) / 1000 / window)) $(((b1 - b0) / 1000 / window))" >>"$work/rounds"
  a0=$a1 b0=$b1
done
kill -INT $on $off
wait $on $off 2>/dev/null
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
a=$(cut -d' ' -f1 "$work/rounds" | median) b=$(cut -d' ' -f2 "$work/rounds" | median)
echo "CPU per second of session (median of $rounds windows of $window s): route watch on $a us, off $b us (reference), difference $((a - b)) us"
echo "  per window (on us, off us): $(tr '\n' ';' <"$work/rounds")"
python3 - "$work/on/events.json" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("event") == "route_watch":
        rate = e["probes"] * 1000 / max(e["running_ms"], 1)
        print(f"route watch: {e['probes']} probes in {e['running_ms'] / 1000:.1f} s, "
              f"{rate:.2f} a second on a five-hop route (at most 4 by design)")
PY
