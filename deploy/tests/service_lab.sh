#!/bin/bash
# service_lab.sh UNIT BINARY (inside a lab's client namespace, run by tests/hosts/with-lab.sh
# with QV_LAB_ICMP_SOCKET=raw: nobody may open ICMP datagram sockets there)
#   The unit's ExecStart line, run the way the service runs it: as a user of its own with
#   CAP_NET_RAW as its only (ambient) capability and no new privileges, in a state directory
#   it owns. A short session must reach both lab hosts and leave its log directory; without
#   the capability the program must refuse to start (exit 2).
set -euo pipefail
unit=$1 binary=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
state=$work/state
mkdir -p "$state/quorvane"
chown -R 65534:65534 "$state"
line=$(sed -n 's/^ExecStart=//p' "$unit")
line=${line//\/usr\/bin\/quorvane/$binary}
line=${line//%S/$state}
line=${line//\$\{QUORVANE_LISTEN\}/127.0.0.1:9464}
line=${line//\$QUORVANE_OPTIONS/--gateway $QV_LAB_GATEWAY --outer $QV_LAB_TARGET --log --count 3}
read -r -a command <<<"$line"
as_service() {
  setpriv --reuid=65534 --regid=65534 --clear-groups --no-new-privs \
    --inh-caps=-all"$1" --ambient-caps=-all"$1" --bounding-set=-all"$1" "${command[@]}"
}
if ! as_service ,+net_raw >"$work/out" 2>"$work/err"; then
  echo "FAIL: the service's command failed:"; cat "$work/err"; exit 1
fi
stop=$(tail -n 1 "$work/out")
for target in gateway outer; do
  replies=$(jq -r ".$target.replies" <<<"$stop")
  [ "$replies" -gt 0 ] || { echo "FAIL: no reply from the $target: $stop"; exit 1; }
done
ls "$state"/quorvane/log/*/IP/1.* >/dev/null || { echo "FAIL: no log directory"; exit 1; }
if as_service "" >"$work/out" 2>"$work/err"; then
  echo "FAIL: ICMP worked without CAP_NET_RAW, so the test shows nothing"; exit 1
fi
echo "ok: replies from both targets with CAP_NET_RAW alone; without it: $(cat "$work/err")"
