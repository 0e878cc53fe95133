#!/bin/bash
# wine-trace.sh PREFIX PROBE_EXE      (as the COMMAND of with-lab.sh)
#   The route trace of the Windows build under Wine, through the lab's routers: runs
#   trace_wine_probe.exe (tests/integration) in this client namespace with the Wine prefix
#   PREFIX, which must serve no other namespace (its wineserver and nsiproxy live here). The
#   prefix is made on first use and kept; its wineserver is killed at the end. Checks each
#   trace's lines and exits 0 when all match.
set -uo pipefail
PREFIX=${1:?usage: wine-trace.sh PREFIX PROBE_EXE}
EXE=${2:?usage: wine-trace.sh PREFIX PROBE_EXE}
HOSTS_DIR=$(cd "$(dirname "$0")" && pwd)
RUN_WINE="$HOSTS_DIR/../../tools/wine-run.sh"
trap 'WINEPREFIX=$PREFIX /usr/lib/wine/wineserver64 -k 2>/dev/null' EXIT
failures=0

trace() {  # trace HOST [WAIT_MS [STOP_AFTER_LINES]]: the probe's output in UTF-8, CR dropped
  "$RUN_WINE" "$PREFIX" "$EXE" "$@" </dev/null 2>"$QV_LAB_DIR/probe.err" |
    iconv -f GBK -t UTF-8 | tr -d '\r'
}

# check NAME EXPECTED_REGEX ACTUAL: every line of ACTUAL matches the line of EXPECTED_REGEX
check() {
  local name=$1 expected=$2 actual=$3
  if [ "$(printf '%s\n' "$actual" | wc -l)" = "$(printf '%s\n' "$expected" | wc -l)" ] &&
    paste -d '\n' <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") |
      while IFS= read -r re && IFS= read -r line; do [[ $line =~ ^$re$ ]] || exit 1; done; then
    echo "ok: $name"
  else
    echo "FAILED: $name"; echo "--- expected (regex)"; echo "$expected"; echo "--- got"; echo "$actual"
    failures=$((failures + 1))
  fi
}

T='Time:(<10|[0-9]+)ms'
check "each router, then the destination" "Hop:  1   IP:198\.18\.0\.1        $T
Hop:  2   IP:198\.18\.1\.2        $T
Hop:  3   IP:198\.18\.2\.2        $T
Hop:  4   IP:198\.18\.3\.2        $T
end: finished 4 " "$(trace tgt.lab)"

"$HOSTS_DIR/silence.sh" r2 on
check "a silent hop" "Hop:  1   IP:198\.18\.0\.1        $T
Hop:  2   IP:\*                 Time:超时
Hop:  3   IP:198\.18\.2\.2        $T
Hop:  4   IP:198\.18\.3\.2        $T
end: finished 4 " "$(trace 198.18.3.2 400)"
"$HOSTS_DIR/silence.sh" r2 off

# Only each trace's TTL 2 request reaches the responder.
"$HOSTS_DIR/responder.sh" 0,1201 >/dev/null || failures=$((failures + 1))
check "a fast destination" "Hop:  1   IP:198\.18\.0\.1        $T
Hop:  2   IP:198\.18\.4\.2        $T
end: finished 2 " "$(trace rsp.lab)"
check "a destination slower than 1200 ms ends the trace as a time-out" \
  "Hop:  1   IP:198\.18\.0\.1        $T
Hop:  2   IP:\*                 Time:超时
end: finished 2 " "$(trace rsp.lab)"
"$HOSTS_DIR/responder.sh" stop

check "an unknown name is never probed" "message: Kein Host gefunden\.
end: unresolved -1 " "$(trace nosuch.lab)"
requests=$(grep -c . "$QV_LAB_DIR/responder.log" 2>/dev/null || echo 0)
[ "$requests" = 2 ] || { echo "FAILED: the responder saw $requests requests, not 2"; failures=$((failures + 1)); }

# A stop while hop 2's request waits at the responder ends the trace with hop 1's line only,
# and no later hop is probed.
"$HOSTS_DIR/responder.sh" drop >/dev/null || failures=$((failures + 1))
check "a stop mid-trace" "Hop:  1   IP:198\.18\.0\.1        $T
end: stopped 1 " "$(trace rsp.lab 2400 1)"
sleep 3  # longer than a hop's wait: a trace still running would have sent hop 3's request
stopped=$(grep -c action=drop "$QV_LAB_DIR/responder.log")
[ "$stopped" = 1 ] || { echo "FAILED: the stopped trace sent $stopped requests to the responder, not 1"; failures=$((failures + 1)); }

# The last shown time, 1200 ms. Wine's ICMP service reports a reply scripted at 1200 ms as a
# millisecond or two later, so the replies are scripted just below it too. Each line is checked
# against the round-trip time that the service reported: up to 1200 ms it reads that time, above
# it a time-out. Once a reply is reported at exactly 1200 ms, that line reads "Time:1200ms".
"$HOSTS_DIR/responder.sh" 1198,1199,1200 >/dev/null || failures=$((failures + 1))
edge=none
for _ in 1 2 3 4 5 6; do
  out=$(trace rsp.lab)
  rtt=$(tr -d '\r' <"$QV_LAB_DIR/probe.err" | grep '^probe:' | tail -n1 | cut -d' ' -f3)
  if [ "${rtt:-0}" -le 1200 ]; then
    expected="Hop:  2   IP:198\.18\.4\.2        Time:${rtt}ms"
  else
    expected="Hop:  2   IP:\*                 Time:超时"
  fi
  check "a destination reported at ${rtt:-?} ms" "Hop:  1   IP:198\.18\.0\.1        $T
$expected
end: finished 2 " "$out"
  [ "$rtt" = 1200 ] && { edge=seen; break; }
done
[ "$edge" = seen ] || echo "note: no reply was reported at exactly 1200 ms: that line was not seen"
"$HOSTS_DIR/responder.sh" stop

[ "$failures" = 0 ]
