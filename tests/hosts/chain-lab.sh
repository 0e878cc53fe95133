#!/bin/bash
# chain-lab.sh up RUN CREATOR_PID | down RUN | sweep | fault RUN CASE on|off
#   A longer chain of routers for the route watch (root needed), beside lab.sh's lab:
#
#   cli .0.2 -- .0.1 r1 .1.1 -- .1.2 r2 .2.1 -- .2.2 r3 .3.1 -- .3.2 r4 .4.1 -- .4.2 tgt
#                         r2 .5.1 -- .5.2 r5 .6.1 -- .6.2 r4   (a second way from r2 to r4)
#
#   Addresses 198.18.N.x/24 as drawn; tgt answers echo (TTL 59 at the client). r2 sends
#   198.18.4.0/24 by r3 until the fault "route" turns it to r5: hop 3 is then r5.
#   IPv6 on the same links: fd77:N::x/64 beside 198.18.N.x (ULA, duplicate address detection
#   and router advertisements off), routed alike; tgt is fd77:4::2.
#   Each node is the namespace qvchain-RUN-NODE; the veth pairs live inside the namespaces
#   and none has a link to the root namespace, so no packet can leave the machine.
#
#   Faults (iptables and ip6tables in the node's namespace, both families alike; this kernel
#   has no netem):
#     loss-rK     router K drops 90 % of what it forwards (both ways): hops after K lose
#     limit-r2    r2 drops 60 % of the Time Exceeded replies it sends itself, forwarding all
#     silent-tgt  tgt stops answering echo requests
#     route       r2 sends the target's network by r5 instead of r3
set -euo pipefail
STATE=/run/qvchain
NODES=(cli r1 r2 r3 r4 r5 tgt)

ns() { echo "qvchain-$RUN-$1"; }
in_ns() { ip netns exec "$(ns "$1")" "${@:2}"; }

start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  set -- ${stat##*) }
  echo "${20}"
}

down() {
  local n pids
  for n in "${NODES[@]}"; do
    [ -e "/run/netns/$(ns "$n")" ] || continue
    pids=$(ip netns pids "$(ns "$n")" 2>/dev/null || true)
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null || true
    ip netns del "$(ns "$n")" 2>/dev/null || true
  done
  rm -rf "${STATE:?}/$RUN"
}

# fd77:N::x of 198.18.N.x
six() { local a=${1#198.18.}; echo "fd77:${a%.*}::${a#*.}"; }

link() {  # link NODE_A ADDR_A NODE_B ADDR_B
  ip -n "$(ns "$1")" link add "to-$3" type veth peer name "to-$1" netns "$(ns "$3")"
  ip -n "$(ns "$1")" addr add "$2/24" dev "to-$3"
  ip -n "$(ns "$1")" addr add "$(six "$2")/64" dev "to-$3" nodad
  ip -n "$(ns "$1")" link set "to-$3" up
  ip -n "$(ns "$3")" addr add "$4/24" dev "to-$1"
  ip -n "$(ns "$3")" addr add "$(six "$4")/64" dev "to-$1" nodad
  ip -n "$(ns "$3")" link set "to-$1" up
}

# route NODE PREFIX via ADDR, and the same for the IPv6 twins (198.18.0.0/22: fd77::/30)
route() {
  ip -n "$(ns "$1")" route add "${@:2}"
  local to=$2 len=64
  if [ "$to" != default ]; then
    len=$(( ${to#*/} == 22 ? 30 : 64 ))
    to="$(six "${to%/*}")"
    to="${to%::0}::/$len"
  fi
  ip -n "$(ns "$1")" -6 route add "$to" via "$(six "$4")"
}

up() {
  local n r
  down
  mkdir -p "$STATE/$RUN"
  echo "$1 $(start_time "$1")" >"$STATE/$RUN/creator"
  for n in "${NODES[@]}"; do
    ip netns add "$(ns "$n")"
    ip -n "$(ns "$n")" link set lo up
    in_ns "$n" sysctl -qw net.ipv6.conf.all.disable_ipv6=0 net.ipv6.conf.default.disable_ipv6=0 \
      net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0 \
      net.ipv6.conf.all.accept_ra=0 net.ipv6.conf.default.accept_ra=0
  done
  link cli 198.18.0.2 r1 198.18.0.1
  link r1 198.18.1.1 r2 198.18.1.2
  link r2 198.18.2.1 r3 198.18.2.2
  link r3 198.18.3.1 r4 198.18.3.2
  link r4 198.18.4.1 tgt 198.18.4.2
  link r2 198.18.5.1 r5 198.18.5.2
  link r5 198.18.6.1 r4 198.18.6.2
  for r in r1 r2 r3 r4 r5; do
    # Every Time Exceeded answered: the default token bucket would turn the errors of many
    # parallel sessions into time-outs. limit-r2 makes one router limit them on purpose.
    in_ns $r sysctl -qw net.ipv4.ip_forward=1 net.ipv4.icmp_ratelimit=0 \
      net.ipv4.icmp_msgs_per_sec=100000 net.ipv4.icmp_msgs_burst=100000 \
      net.ipv6.conf.all.forwarding=1 net.ipv6.icmp.ratelimit=0
  done
  in_ns cli sysctl -qw net.ipv4.ping_group_range="0 2147483647"
  route cli default via 198.18.0.1
  route r1 default via 198.18.1.2
  route r2 default via 198.18.1.1
  route r2 198.18.3.0/24 via 198.18.2.2
  route r2 198.18.4.0/24 via 198.18.2.2
  route r2 198.18.6.0/24 via 198.18.5.2
  route r3 default via 198.18.3.2
  route r3 198.18.0.0/22 via 198.18.2.1
  route r4 default via 198.18.4.2
  route r4 198.18.0.0/22 via 198.18.3.1
  route r4 198.18.5.0/24 via 198.18.6.1
  route r5 default via 198.18.5.1
  route r5 198.18.4.0/24 via 198.18.6.2
  route tgt default via 198.18.4.1
  # The first IPv6 packet on a fresh link waits about a second for neighbour discovery: a
  # watch's first trace would see hop 1 silent. Ready means both families already answer.
  in_ns cli ping -q -c1 -W5 198.18.4.2 >/dev/null
  in_ns cli ping -6 -q -c1 -W5 fd77:4::2 >/dev/null
}

fault() {  # fault CASE on|off
  local op=-A
  [ "$2" = off ] && op=-D
  case $1 in
    loss-r[1-5])
      local tables
      for tables in iptables ip6tables; do
        in_ns "${1#loss-}" $tables $op FORWARD -m statistic --mode random --probability 0.9 \
          -j DROP
      done ;;
    limit-r2)
      in_ns r2 iptables $op OUTPUT -p icmp --icmp-type time-exceeded \
        -m statistic --mode random --probability 0.6 -j DROP
      in_ns r2 ip6tables $op OUTPUT -p ipv6-icmp --icmpv6-type time-exceeded \
        -m statistic --mode random --probability 0.6 -j DROP ;;
    silent-tgt)
      in_ns tgt sysctl -qw net.ipv4.icmp_echo_ignore_all=$([ "$2" = on ] && echo 1 || echo 0) \
        net.ipv6.icmp.echo_ignore_all=$([ "$2" = on ] && echo 1 || echo 0) ;;
    route)
      if [ "$2" = on ]; then
        ip -n "$(ns r2)" route replace 198.18.4.0/24 via 198.18.5.2
        ip -n "$(ns r2)" -6 route replace fd77:4::/64 via fd77:5::2
      else
        ip -n "$(ns r2)" route replace 198.18.4.0/24 via 198.18.2.2
        ip -n "$(ns r2)" -6 route replace fd77:4::/64 via fd77:2::2
      fi ;;
    *) echo "chain-lab.sh: unknown fault $1" >&2; return 64 ;;
  esac
}

sweep() {  # removes the chains of runs whose creator is gone
  local d pid started
  mkdir -p "$STATE"
  for d in "$STATE"/*/; do
    [ -e "$d/creator" ] || continue
    read -r pid started <"$d/creator" || true
    if [ -z "${started:-}" ] || [ "$(start_time "$pid")" != "$started" ]; then
      RUN=$(basename "$d") down
    fi
  done
}

case ${1:-} in
  up) RUN=${2:?RUN}; up "${3:?CREATOR_PID}" ;;
  down) RUN=${2:?RUN}; down ;;
  sweep) sweep ;;
  fault) RUN=${2:?RUN}; fault "${3:?CASE}" "${4:?on|off}" ;;
  *) echo "usage: $0 up RUN CREATOR_PID | down RUN | sweep | fault RUN CASE on|off" >&2
     exit 64 ;;
esac
