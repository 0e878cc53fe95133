#!/bin/bash
# CPU per probe and RTT readings of quorvane beside iputils ping, against one lab host.
# CPU per probe: both run side by side and their CPU time is read from the scheduler at the
# edges of a few windows, so start-up costs drop out. Then both run side by side while the
# machine is kept busy, and their readings are compared.
# Needs root (a network-namespace lab); prints figures, asserts nothing.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${QV_LAB_CLI:-}" ]; then
  exec "$root/tests/hosts/with-lab.sh" "$0" "$@"
fi
quorvane=$root/build/native/src/quorvane
window=${QV_BENCH_WINDOW:-10}  # seconds per measured window
rounds=${QV_BENCH_ROUNDS:-3}
host=$QV_LAB_TARGET
work=$(mktemp -d)
trap 'rm -rf "$work"; kill $qpid $ppid 2>/dev/null' EXIT

# Nanoseconds on a CPU so far, over all threads of a process (the scheduler's exact account,
# not tick samples). Threads that ended are not counted: quorvane's probe workers live as
# long as the session, and a numeric target starts no lookup thread.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d", sum }'; }

# Both probe once a second, quorvane two targets per cycle; start-up is left out by measuring
# windows of a running process only.
cycles=$((2 + window * rounds + 2))
"$quorvane" --dir "$work" --plain --no-log --gateway "$host" --outer "$host" --count "$cycles" \
  >/dev/null 2>&1 &
qpid=$!
# ping prints a line per reply, as quorvane --plain does.
ping -n -i 1 -c "$cycles" "$host" >/dev/null 2>&1 &
ppid=$!
sleep 2
q0=$(cpu_ns $qpid) p0=$(cpu_ns $ppid)
for round in $(seq "$rounds"); do
  sleep "$window"
  q1=$(cpu_ns $qpid) p1=$(cpu_ns $ppid)
  echo "$(((q1 - q0) / 1000 / (2 * window))) $(((p1 - p0) / 1000 / window))" >>"$work/rounds"
  q0=$q1 p0=$p1
done
wait $qpid $ppid 2>/dev/null
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
q=$(cut -d' ' -f1 "$work/rounds" | median) p=$(cut -d' ' -f2 "$work/rounds" | median)
awk -v q="$q" -v p="$p" -v r="$rounds" -v w="$window" 'BEGIN {
  printf "CPU per probe (median of %d windows of %d s): quorvane %d us, ping %d us (ratio %.2f)\n", r, w, q, p, (p > 0 ? q / p : 0)
}'
echo "  per window (quorvane us, ping us): $(tr '\n' ';' <"$work/rounds")"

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
