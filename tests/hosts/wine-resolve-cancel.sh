#!/bin/bash
# wine-resolve-cancel.sh PREFIX PROBE_EXE
#   A name lookup of the Windows build under Wine, against a DNS server that never answers,
#   ends as soon as the stop comes. Runs in network and mount namespaces of its own: only
#   loopback exists, resolv.conf names a silent UDP socket on 127.0.0.1:53 that would keep a
#   lookup waiting 30 s, and nothing leaves the machine. PREFIX is a Wine prefix for this
#   test alone (its wineserver lives in these namespaces). Exit 77 without root.
set -uo pipefail
PREFIX=${1:?usage: wine-resolve-cancel.sh PREFIX PROBE_EXE}
EXE=${2:?usage: wine-resolve-cancel.sh PREFIX PROBE_EXE}
RUN_WINE="$(cd "$(dirname "$0")/../../tools" && pwd)/wine-run.sh"
if [ "$(id -u)" != 0 ]; then echo "skipped: needs root for namespaces"; exit 77; fi
if [ -z "${QV_RESOLVE_INSIDE:-}" ]; then
  QV_RESOLVE_INSIDE=1 exec unshare --net --mount --propagation private "$0" "$@"
fi

work=$(mktemp -d)
trap 'kill $server 2>/dev/null; WINEPREFIX=$PREFIX /usr/lib/wine/wineserver64 -k 2>/dev/null; rm -rf "$work"' EXIT
ip link set lo up
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:1\n' >"$work/resolv.conf"
printf 'hosts: files dns\n' >"$work/nsswitch.conf"
mount --bind "$work/resolv.conf" /etc/resolv.conf
mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf

# The silent server notes each query it gets and answers none.
python3 -c '
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 53))
print("ready", flush=True)
while True:
    s.recvfrom(512)
    open(sys.argv[1], "a").write("query\n")
' "$work/queries" >"$work/server.out" &
server=$!
for _ in $(seq 300); do grep -q ready "$work/server.out" 2>/dev/null && break; sleep 0.1; done

# A lookup that the stop does not end waits 30 s and then fails, which is not "cancelled": the
# time-out only guards against a hang, and is generous for a Wine start on a loaded machine.
result=$(timeout 120 "$RUN_WINE" "$PREFIX" "$EXE" silent.lab.test </dev/null 2>/dev/null | tr -d '\r')
queries=$(grep -c query "$work/queries" 2>/dev/null || echo 0)
echo "lookup: ${result:-<no end within 120 s>}, queries seen by the silent server: $queries"
[ "$result" = cancelled ] && [ "$queries" -gt 0 ]
