#!/bin/bash
# report_lab_session.sh QUORVANE WORKDIR      (run by with-lab.sh in the lab's client namespace)
#   A real session with --report against the lab's gateway r1 and the host tgt behind it:
#   half a minute calm, then r1 down for five probes (it neither answers nor forwards: both
#   targets lose), calm, then tgt silent for five (only the outer host loses), calm, Ctrl-C. The report written at the stop must call
#   the first outage local and the second beyond the gateway, and load cleanly in Chromium
#   (screenshot lab.png in WORKDIR).
set -euo pipefail
quorvane=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
: "${QV_LAB_RUN:?run me through tests/hosts/with-lab.sh}"
mkdir -p "$work"
dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

ns() { echo "qvlab-$QV_LAB_RUN-$1"; }
gateway_down() {  # r1 answers nothing and forwards nothing from the client
  case $1 in
    on) ip netns exec "$(ns r1)" ip rule add iif to-cli blackhole priority 90
        "$QV_LAB_HOSTS_DIR/silence.sh" r1 on ;;
    off) ip netns exec "$(ns r1)" ip rule del priority 90
         "$QV_LAB_HOSTS_DIR/silence.sh" r1 off ;;
  esac
}
outer_silent() {
  ip netns exec "$(ns tgt)" sysctl -qw net.ipv4.icmp_echo_ignore_all="$1"
}

lost=$(printf '超时或出现故障' | iconv -f UTF-8 -t GBK)
replied=$(printf '响应时间' | iconv -f UTF-8 -t GBK)
count() {  # count FOLDER WHAT: lines of the flow file holding WHAT
  local f
  f=$(ls -d "$dir"/log/*/"$1"/1.流水记录.txt 2>/dev/null | head -1)
  [ -n "$f" ] || { echo 0; return; }
  LC_ALL=C grep -ac "$2" "$f" || true
}
wait_for() {  # wait_for FOLDER WHAT N: until the flow file holds N such lines (2 min at most)
  local i
  for i in $(seq 1200); do
    [ "$(count "$1" "$2")" -ge "$3" ] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $3 lines of $2 in $1" >&2
  exit 1
}

"$quorvane" --dir "$dir" --gateway "$QV_LAB_GATEWAY" --outer "$QV_LAB_TARGET" --log \
  --record all --plain --report >"$dir/out" 2>"$dir/err" &
pid=$!
# A baseline first: an outage is judged on its own only when random loss could not make it,
# which half a minute of calm replies shows.
wait_for IP "$replied" 30
wait_for 外网 "$replied" 30

gateway_down on
wait_for 外网 "$lost" 5
wait_for IP "$lost" 5
gateway_down off
wait_for IP "$replied" $(( $(count IP "$replied") + 20 ))
wait_for 外网 "$replied" $(( $(count 外网 "$replied") + 20 ))

outer_silent 1
wait_for 外网 "$lost" $(( $(count 外网 "$lost") + 5 ))
outer_silent 0
wait_for 外网 "$replied" $(( $(count 外网 "$replied") + 4 ))
wait_for IP "$replied" $(( $(count IP "$replied") + 2 ))

kill -INT "$pid"
code=0
wait "$pid" || code=$?
pid=
[ "$code" = 0 ] || { cat "$dir/err" >&2; echo "quorvane ended with $code" >&2; exit 1; }
report=$(sed -n 's/^report: //p' "$dir/out")
[ -f "$report" ] || { cat "$dir/out" "$dir/err" >&2; echo "no report written" >&2; exit 1; }
cp "$report" "$work/lab.html"
cp -r "$dir/log" "$work/" 2>/dev/null || true

# The outer host's outages in time order, each with its verdict class.
local_class=v0 beyond_class=v1
rows=$(grep -o "<tr class=\"v[0-9]\"><td>[0-9]*</td><td class=\"l\">外网</td><td class=\"l\">中断</td>" \
  "$report" | sed 's/<tr class="\(v[0-9]\)".*/\1/' | tr '\n' ' ')
echo "outer outages: $rows"
[ "$rows" = "$local_class $beyond_class " ] ||
  { echo "expected one local, then one beyond-the-gateway outer outage" >&2; exit 1; }
grep -q '"diagnosis"' "$dir/out" && { echo "plain output has no JSON" >&2; exit 1; }
grep -q '== 诊断 ==' "$dir/out" || { echo "the final report lacks the diagnosis" >&2; exit 1; }
"$here/chromium_check.sh" "$work/lab.html" "$work/lab.png"
