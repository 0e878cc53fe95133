#!/bin/bash
# wait_gateway_lab.sh QUORVANE (inside a lab's client namespace, run by tests/hosts/with-lab.sh)
#   A boot where the route comes late: with the client's default route gone, a session with no
#   gateway given or stored refuses to start (exit 2) without --wait-gateway; with it, it says
#   once that it waits, starts probing the lab's gateway once the route is back, and ends as
#   usual (exit 0); a SIGTERM during the wait ends it at once with exit 0 and nothing run.
set -euo pipefail
quorvane=$1
work=$(mktemp -d)
trap 'ip route replace default via "$QV_LAB_GATEWAY"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.txt; do echo "-- $f"; cat "$f"; done; exit 1; }
# Waits (for as long as it takes) until FILE holds TEXT or process PID has ended.
wait_for() {
  until grep -q "$2" "$1"; do
    kill -0 "$3" 2>/dev/null || fail "quorvane ended before saying '$2'"
    sleep 0.1
  done
}
ip route del default
session=(--dir "$work" --outer "$QV_LAB_TARGET" --plain --no-log)

set +e
"$quorvane" "${session[@]}" --count 1 >"$work/refused-out.txt" 2>"$work/refused-err.txt"
code=$?
set -e
[ "$code" = 2 ] || fail "without --wait-gateway: exit $code, not 2"
grep -q "give one with --gateway" "$work/refused-err.txt" || fail "no refusal said"

"$quorvane" "${session[@]}" --count 2 --wait-gateway >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
wait_for "$work/err.txt" "waiting for one" "$pid"
ip route add default via "$QV_LAB_GATEWAY"
set +e
wait "$pid"
code=$?
set -e
[ "$code" = 0 ] || fail "the session after the wait: exit $code"
[ "$(grep -c "waiting for one" "$work/err.txt")" = 1 ] || fail "the wait not said exactly once"
grep -q "using $QV_LAB_GATEWAY of" "$work/err.txt" || fail "the gateway taken not said"
grep -q "== IP $QV_LAB_GATEWAY ==" "$work/out.txt" || fail "no session with the gateway"
[ "$(grep -c "响应时间" "$work/out.txt")" = 4 ] || fail "not 2 replies from each target"
! grep -q "gway_ip=." "$work/ini.ini" || fail "the adapter's gateway was stored"

ip route del default
"$quorvane" "${session[@]}" --wait-gateway >"$work/stop-out.txt" 2>"$work/stop-err.txt" &
pid=$!
wait_for "$work/stop-err.txt" "waiting for one" "$pid"
kill -TERM "$pid"
set +e
wait "$pid"
code=$?
set -e
[ "$code" = 0 ] || fail "stopped while waiting: exit $code"
[ ! -s "$work/stop-out.txt" ] || fail "output from a session that never ran"
echo "ok: exit 2 without --wait-gateway; with it: $(head -n 1 "$work/err.txt")"
