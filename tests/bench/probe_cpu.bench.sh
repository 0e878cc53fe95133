#!/bin/bash
# CPU per probe and RTT readings of quorvane beside iputils ping, against one lab host.
# Marginal CPU per probe: (CPU of a long run - CPU of a short run) / (extra probes), so that
# start-up costs drop out. quorvane probes two targets per cycle, ping one. Then both run
# side by side while the machine is kept busy, and their readings are compared.
# Needs root (a network-namespace lab); prints figures, asserts nothing.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${QV_LAB_CLI:-}" ]; then
  exec "$root/tests/hosts/with-lab.sh" "$0" "$@"
fi
quorvane=$root/build/native/src/quorvane
short=${QV_BENCH_SHORT:-3}
long=${QV_BENCH_LONG:-13}
host=$QV_LAB_TARGET
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CPU seconds (user + system) of a command, 3 decimals.
cpu() {
  local TIMEFORMAT='%U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f", $1 + $2 }'
}
run_quorvane() { "$quorvane" --dir "$work" --plain --no-log --gateway "$host" --outer "$host" --count "$1"; }
run_ping() { ping -n -q -i 1 -c "$1" "$host"; }

q_short=$(cpu run_quorvane "$short"); q_long=$(cpu run_quorvane "$long")
p_short=$(cpu run_ping "$short"); p_long=$(cpu run_ping "$long")
awk -v qs="$q_short" -v ql="$q_long" -v ps="$p_short" -v pl="$p_long" -v s="$short" -v l="$long" 'BEGIN {
  q = (ql - qs) * 1e6 / (2 * (l - s)); p = (pl - ps) * 1e6 / (l - s)
  printf "marginal CPU per probe: quorvane %.0f us, ping %.0f us (ratio %.2f)\n", q, p, (p > 0 ? q / p : 0)
  printf "  (CPU s: quorvane %s / %s, ping %s / %s for %d / %d cycles)\n", qs, ql, ps, pl, s, l
}'

# Side by side under load: one busy loop per CPU.
cycles=${QV_BENCH_LOAD_CYCLES:-20}
busy=()
for _ in $(seq "$(nproc)"); do (while :; do :; done) & busy+=($!); done
"$quorvane" --dir "$work" --plain --no-log --gateway "$host" --outer "$host" --count "$cycles" >"$work/q.txt" 2>/dev/null &
qpid=$!
ping -n -i 1 -c "$cycles" "$host" >"$work/p.txt" 2>/dev/null
wait "$qpid"
kill "${busy[@]}" 2>/dev/null
wait "${busy[@]}" 2>/dev/null
grep -o '[0-9]*ms$' "$work/q.txt" | tr -d 'ms' | sort -n >"$work/q.ms"
grep -o 'time=[0-9.]*' "$work/p.txt" | cut -d= -f2 | sort -n >"$work/p.ms"
awk -v qf="$work/q.ms" -v pf="$work/p.ms" 'function load(f, a,   n, x) { n = 0; while ((getline x < f) > 0) a[++n] = x; return n }
BEGIN {
  nq = load(qf, q); np = load(pf, p)
  if (nq == 0 || np == 0) { print "RTT under load: no readings"; exit }
  mq = q[int((nq + 1) / 2)]; mp = p[int((np + 1) / 2)]
  q99 = q[int(nq * 0.99 + 0.999)]; p99 = p[int(np * 0.99 + 0.999)]
  printf "RTT under load (%d / %d readings): median quorvane %d ms, ping %.3f ms (difference %.3f ms); p99 quorvane %d ms, ping %.3f ms\n", nq, np, mq, mp, mq - mp, q99, p99
}'
