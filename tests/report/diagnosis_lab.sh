#!/bin/bash
# diagnosis_lab.sh QUORVANE SCENARIO WORKDIR     (run by with-lab.sh in the lab's client namespace)
#   Real sessions against the lab's gateway r1 (or a wrong gateway address) and the outer host
#   tgt, with one fault scenario injected, then a check that the terminal's "== 诊断 ==" block,
#   the JSON stop event and the HTML pages agree on every outage and give the right answer.
#
#   The plain and the JSON output cannot come from one process, so each case runs as a pair in
#   the same namespace at the same time: `--plain --report` and `--json --report`, each with a
#   directory of its own. Both see the same injected faults; random losses hit each on its own,
#   so each session is compared with its own page, and both with the expected answer.
#
#   SCENARIO:
#     local_loss        10% random loss each way on the client-gateway link for 2 minutes or
#                       more: every outage and the verdict local.
#     limiting_gateway  r1 answers at most 20 echo requests a minute to itself (both sessions
#                       together) and forwards everything; the outer host silent for ~60 s:
#                       the outage beyond the gateway, the gateway "limits_ping".
#     silent_gateway    two pairs: one whose gateway address is an unused address of the
#                       client's subnet (typed wrong), one whose gateway r1 drops every echo
#                       request to itself but forwards; the outer host silent for ~30 s: the
#                       verdict unknown, and the text asks to check the gateway address.
#     open_outage       the outer host silent for ~18 s, then the stop: the outage listed open
#                       at the end, timed from the fault to the stop.
#   WORKDIR keeps each session's output, log directory and page for a look after a failure.
set -euo pipefail
quorvane=$1 scenario=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
: "${QV_LAB_RUN:?run me through tests/hosts/with-lab.sh}"
mkdir -p "$work"
sessions=()  # names of the running sessions: NAME-plain and NAME-json
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

ns() { echo "qvlab-$QV_LAB_RUN-$1"; }
in_ns() { ip netns exec "$(ns "$1")" "${@:2}"; }

# Milliseconds on the clock of the flow files' stamps: local wall time, no zone applied.
local_ms() {
  local ms zone offset
  read -r ms zone < <(date '+%s%3N %z')
  offset=$(( (10#${zone:1:2} * 3600 + 10#${zone:3:2} * 60) * 1000 ))
  [ "${zone:0:1}" = - ] && offset=$(( -offset ))
  echo $(( ms + offset ))
}

# Starts the pair NAME against GATEWAY and the outer host.
start_pair() {
  local name=$1 gateway=$2 kind
  for kind in plain json; do
    rm -rf "${work:?}/$name-$kind"
    mkdir -p "$work/$name-$kind"
    "$quorvane" --dir "$work/$name-$kind" --gateway "$gateway" --outer "$QV_LAB_TARGET" --log \
      --"$kind" --report >"$work/$name-$kind.out" 2>"$work/$name-$kind.err" &
    pids+=($!)
    sessions+=("$name-$kind")
  done
}

lost=$(printf '超时或出现故障' | iconv -f UTF-8 -t GBK)
replied=$(printf '响应时间' | iconv -f UTF-8 -t GBK)
count() {  # count SESSION FOLDER WHAT: lines of the session's flow file holding WHAT
  local f
  f=$(ls -d "$work/$1"/log/*/"$2"/1.流水记录.txt 2>/dev/null | head -1)
  [ -n "$f" ] || { echo 0; return; }
  LC_ALL=C grep -ac "$3" "$f" || true
}
fewest() {  # fewest FOLDER WHAT: the smallest count over all running sessions
  local s n least=
  for s in "${sessions[@]}"; do
    n=$(count "$s" "$1" "$2")
    [ -z "$least" ] || [ "$n" -lt "$least" ] && least=$n
  done
  echo "${least:-0}"
}
# wait_for FOLDER WHAT N [SECONDS]: until every session's flow file holds N such lines and,
# with SECONDS, at least that long after the call; 5 minutes at most.
wait_for() {
  local started=$SECONDS
  while [ "$(fewest "$1" "$2")" -lt "$3" ] || [ $(( SECONDS - started )) -lt "${4:-0}" ]; do
    if [ $(( SECONDS - started )) -ge 300 ]; then
      echo "timed out waiting for $3 lines of $2 in $1 in every session" >&2
      exit 1
    fi
    sleep 0.2
  done
}
more_replies() {  # more_replies FOLDER N: N more replies than now in every session
  wait_for "$1" "$replied" $(( $(fewest "$1" "$replied") + $2 ))
}

outer_silent() { in_ns tgt sysctl -qw net.ipv4.icmp_echo_ignore_all="$1"; }

# The fault's window on the stamps' clock: the time before and after each change took effect.
window=()
mark() { window+=("$(local_ms)"); }

stop_all() {
  local i code
  kill -INT "${pids[@]}"
  for i in "${!pids[@]}"; do
    code=0
    wait "${pids[$i]}" || code=$?
    [ "$code" = 0 ] || {
      cat "$work/${sessions[$i]}.err" >&2
      echo "${sessions[$i]} ended with $code" >&2
      exit 1
    }
  done
  pids=()
}

check_pair() {  # check_pair NAME CHECKER-OPTIONS...; the command is kept to run again
  local check=(python3 "$here/diagnosis_agree.py" --plain "$work/$1-plain.out"
    --json "$work/$1-json.out" "${@:2}")
  echo "--- $1"
  printf '%q ' "${check[@]}" >"$work/$1.check"
  "${check[@]}"
}

local_loss() {
  start_pair loss "$QV_LAB_GATEWAY"
  wait_for IP "$replied" 3
  wait_for 外网 "$replied" 3
  # r1's side of the link drops a tenth of what comes in and of what goes out, forwarded or
  # its own: both targets' probes cross it.
  in_ns r1 iptables -t raw -A PREROUTING -i to-cli -m statistic --mode random \
    --probability 0.1 -j DROP
  in_ns r1 iptables -t mangle -A POSTROUTING -o to-cli -m statistic --mode random \
    --probability 0.1 -j DROP
  # Enough losses of both targets in every session for the rates to speak.
  wait_for IP "$lost" 10 120
  wait_for 外网 "$lost" 10
  in_ns r1 iptables -t raw -F
  in_ns r1 iptables -t mangle -F
  more_replies 外网 2
  more_replies IP 2
  stop_all
  check_pair loss --verdict local --min-outages 3
}

limiting_gateway() {
  # Echo requests to r1 itself: one every 3 s at most, the rest dropped. With no burst to save
  # up, even a session alone sees half of its gateway probes go unanswered; here each sees two
  # thirds, one answer in about 13 s.
  in_ns r1 iptables -A INPUT -i to-cli -d "$QV_LAB_GATEWAY" -p icmp --icmp-type echo-request \
    -m limit --limit 20/minute --limit-burst 1 -j ACCEPT
  in_ns r1 iptables -A INPUT -i to-cli -d "$QV_LAB_GATEWAY" -p icmp --icmp-type echo-request \
    -j DROP
  start_pair limit "$QV_LAB_GATEWAY"
  # A minute of calm: the outer host's own loss rate stays well under the gateway's.
  wait_for 外网 "$replied" 60
  wait_for IP "$lost" 8
  mark; outer_silent 1; mark
  # A minute: long enough for several of the gateway's rare answers to fall inside.
  wait_for 外网 "$lost" 9 58
  mark; outer_silent 0; mark
  more_replies 外网 20
  stop_all
  check_pair limit --verdict beyond_gateway --gateway limits_ping --outages 1 \
    --text '网关限制了 ping 回应' --window "$(IFS=,; echo "${window[*]}")"
}

silent_gateway() {
  # 198.18.0.9: in the client's subnet, and no host there.
  start_pair typo 198.18.0.9
  # r1 forwards as ever but drops every echo request to itself.
  in_ns r1 iptables -A INPUT -i to-cli -d "$QV_LAB_GATEWAY" -p icmp --icmp-type echo-request \
    -j DROP
  start_pair mute "$QV_LAB_GATEWAY"
  wait_for 外网 "$replied" 10
  wait_for IP "$lost" 3
  mark; outer_silent 1; mark
  wait_for 外网 "$lost" 4 25
  mark; outer_silent 0; mark
  more_replies 外网 5
  stop_all
  local w pair code=0
  w=$(IFS=,; echo "${window[*]}")
  for pair in typo mute; do
    check_pair "$pair" --verdict unknown --gateway never_answered --outages 1 \
      --text '请检查网关地址' --window "$w" || code=1
  done
  return $code
}

open_outage() {
  start_pair open "$QV_LAB_GATEWAY"
  wait_for 外网 "$replied" 5
  wait_for IP "$replied" 5
  mark; outer_silent 1; mark
  wait_for 外网 "$lost" 2 18
  mark; stop_all; mark
  check_pair open --verdict beyond_gateway --outages 1 --open-at-end \
    --window "$(IFS=,; echo "${window[*]}")"
}

case $scenario in
  local_loss | limiting_gateway | silent_gateway | open_outage) "$scenario" ;;
  *) echo "unknown scenario: $scenario" >&2; exit 64 ;;
esac
