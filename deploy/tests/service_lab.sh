#!/bin/bash
# service_lab.sh UNIT BINARY (inside a lab's client namespace, run by tests/hosts/with-lab.sh
# with QV_LAB_ICMP_SOCKET=raw: nobody may open ICMP datagram sockets there)
#   The unit's ExecStart line, run the way the service runs it: as a user of its own with
#   CAP_NET_RAW as its only (ambient) capability and no new privileges, in a state directory
#   it owns. A short session must reach both lab hosts, record every episode kind (so that
#   quorvane_episode_open can become 1) and leave its log directory; without the capability
#   the program must refuse to start (exit 2). Then the binary as the package's postinst
#   leaves it (setcap cap_net_raw+ep): an ordinary user without any capability of its own
#   runs a session, as with ping.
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
start=$(head -n 1 "$work/out")
recorded=$(jq -c '[.record[] | .high_ping, .timeout] | all' <<<"$start")
[ "$recorded" = true ] || { echo "FAIL: not every episode kind recorded: $start"; exit 1; }
if as_service "" >"$work/out" 2>"$work/err"; then
  echo "FAIL: ICMP worked without CAP_NET_RAW, so the test shows nothing"; exit 1
fi
without=$(cat "$work/err")
cp "$binary" "$work/quorvane"
chmod 755 "$work/quorvane"
setcap cap_net_raw+ep "$work/quorvane"
if ! setpriv --reuid=65534 --regid=65534 --clear-groups "$work/quorvane" --dir "$state/quorvane" \
    --gateway "$QV_LAB_GATEWAY" --outer "$QV_LAB_TARGET" --count 2 --json >"$work/out" 2>"$work/err"; then
  echo "FAIL: an ordinary user could not run the binary with its file capability:"
  cat "$work/err"; exit 1
fi
replies=$(tail -n 1 "$work/out" | jq -r ".outer.replies")
[ "$replies" -gt 0 ] || { echo "FAIL: no reply as an ordinary user"; exit 1; }
echo "ok: replies from both targets with CAP_NET_RAW alone, every episode kind recorded; as an ordinary user with the file capability too; without it: $without"
