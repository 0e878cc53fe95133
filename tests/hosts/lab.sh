#!/bin/bash
# lab.sh up RUN CREATOR_PID | down RUN | sweep
#   Builds or removes the network-namespace test hosts of run RUN (root needed). with-lab.sh
#   is the usual way in; this script is its building block.
#
#   cli 198.18.0.2 -- .0.1 r1 .1.1 -- .1.2 r2 .2.1 -- .2.2 r3 .3.1 -- .3.2 tgt  (kernel echo)
#                         r1 .4.1 -- .4.2 rsp  (kernel echo off; responder.sh answers)
#   r1: unreachable route 198.18.5.1, prohibit .5.2, blackhole .5.3, no route for 198.18.6.0/24
#   cli: unreachable route 198.18.7.1 (the request never leaves: sendto fails)
#
#   IPv6 on the same links (ULA fd77::/16, duplicate address detection off, so every address
#   is usable at once):
#   cli fd77::2 -- ::1 r1 fd77:1::1 -- :1::2 r2 fd77:2::1 -- :2::2 r3 fd77:3::1 -- :3::2 tgt
#                      r1 fd77:4::1 -- fd77:4::2 rsp (ICMPv6 echo off: a silent IPv6 host)
#   r1: unreachable route fd77:5::1
#
# Each node is the namespace qvlab-RUN-NODE. The veth pairs are made inside the namespaces and
# none has a link to the root namespace, so no packet can leave the machine (198.18.0.0/15 is
# the RFC 2544 benchmarking range). The client namespace resolves names from its own hosts
# file only ("files" in nsswitch.conf): tgt.lab, rsp.lab, gw.lab, and tgt6.lab and gw6.lab
# with IPv6 addresses only; no DNS query is ever sent.
# /run/qvlab/RUN keeps the run's state: the creator's pid and start time (so that sweep can
# tell a live run from a leftover of a killed one) and the responder's files.
# QV_LAB_ICMP_SOCKET=raw makes the client namespace refuse ICMP datagram sockets to everyone
# (ping_group_range "1 0"), so ICMP needs a raw socket; otherwise every group may use them.
set -euo pipefail
STATE=/run/qvlab
NODES=(cli r1 r2 r3 tgt rsp)

start_time() {  # start time of process $1 in clock ticks since boot, or nothing
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  set -- ${stat##*) }   # fields after "(comm)": state is 1, starttime is 20
  echo "${20}"
}

lab_pids() {  # every process inside the namespaces of run $1
  local n
  for n in "${NODES[@]}"; do
    [ -e "/run/netns/qvlab-$1-$n" ] && ip netns pids "qvlab-$1-$n" 2>/dev/null
  done
  return 0
}

down() {
  local run=$1 n pids i
  # A live process (the responder, a test, a wineserver) would keep its namespace alive after
  # the delete. Some catch TERM and stay (Wine's winedevice.exe does): KILL what is left.
  pids=$(lab_pids "$run")
  if [ -n "$pids" ]; then
    kill $pids 2>/dev/null || true
    for i in $(seq 50); do
      pids=$(lab_pids "$run")
      [ -z "$pids" ] && break
      sleep 0.02
    done
    if [ -n "$pids" ]; then kill -KILL $pids 2>/dev/null || true; fi
  fi
  for n in "${NODES[@]}"; do
    # Deleting a namespace takes its ends of the veth pairs with it.
    [ -e "/run/netns/qvlab-$run-$n" ] && { ip netns del "qvlab-$run-$n" 2>/dev/null || true; }
  done
  rm -rf "/etc/netns/qvlab-$run-cli" "${STATE:?}/$run"
}

link() {  # link NODE_A ADDR_A NODE_B ADDR_B ADDR6_A ADDR6_B
  local a="qvlab-$RUN-$1" b="qvlab-$RUN-$3"
  ip -n "$a" link add "to-$3" type veth peer name "to-$1" netns "$b"
  ip -n "$a" addr add "$2/24" dev "to-$3"
  ip -n "$a" addr add "$5/64" dev "to-$3" nodad
  ip -n "$a" link set "to-$3" up
  ip -n "$b" addr add "$4/24" dev "to-$1"
  ip -n "$b" addr add "$6/64" dev "to-$1" nodad
  ip -n "$b" link set "to-$1" up
}

sx() { ip netns exec "qvlab-$RUN-$1" sysctl -qw "${@:2}"; }
route() { ip -n "qvlab-$RUN-$1" route add "${@:2}"; }
route6() { ip -n "qvlab-$RUN-$1" -6 route add "${@:2}"; }

write_names() {
  local dir="/etc/netns/qvlab-$RUN-cli"  # ip netns exec bind-mounts these over /etc
  mkdir -p "$dir"
  printf '127.0.0.1 localhost\n198.18.0.1 gw.lab\n198.18.3.2 tgt.lab\n198.18.4.2 rsp.lab\n' \
    >"$dir/hosts"
  printf 'fd77::1 gw6.lab\nfd77:3::2 tgt6.lab\n' >>"$dir/hosts"
  printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$dir/resolv.conf"
  printf 'hosts: files\nnetworks: files\n' >"$dir/nsswitch.conf"
}

up() {
  local creator=$2 n r
  down "$RUN"
  mkdir -p "$STATE"
  (  # under the sweep lock, so that a sweep never sees a half-written creator file
    flock 9
    mkdir -p "$STATE/$RUN"
    echo "$creator $(start_time "$creator")" >"$STATE/$RUN/creator"
  ) 9>"$STATE/.sweep.lock"
  for n in "${NODES[@]}"; do
    ip netns add "qvlab-$RUN-$n"
    # Before any link exists, so that link-local addresses skip detection too; no router
    # advertisements are taken, the routes below are the only ones.
    sx "$n" net.ipv6.conf.all.disable_ipv6=0 net.ipv6.conf.default.disable_ipv6=0 \
      net.ipv6.conf.all.accept_dad=0 net.ipv6.conf.default.accept_dad=0 \
      net.ipv6.conf.all.accept_ra=0 net.ipv6.conf.default.accept_ra=0
    ip -n "qvlab-$RUN-$n" link set lo up
  done
  link cli 198.18.0.2 r1 198.18.0.1 fd77::2 fd77::1
  link r1 198.18.1.1 r2 198.18.1.2 fd77:1::1 fd77:1::2
  link r2 198.18.2.1 r3 198.18.2.2 fd77:2::1 fd77:2::2
  link r3 198.18.3.1 tgt 198.18.3.2 fd77:3::1 fd77:3::2
  link r1 198.18.4.1 rsp 198.18.4.2 fd77:4::1 fd77:4::2
  for r in r1 r2 r3; do
    sx $r net.ipv6.conf.all.forwarding=1 net.ipv6.icmp.ratelimit=0
    sx $r net.ipv4.ip_forward=1
    # Answer every Time Exceeded and reject: the default token bucket (1000 ms, burst 6)
    # would turn errors of a fast test into time-outs.
    sx $r net.ipv4.icmp_ratelimit=0 net.ipv4.icmp_msgs_per_sec=100000 \
      net.ipv4.icmp_msgs_burst=100000
  done
  sx rsp net.ipv4.icmp_echo_ignore_all=1 net.ipv6.icmp.echo_ignore_all=1
  if [ "${QV_LAB_ICMP_SOCKET:-dgram}" = raw ]; then
    sx cli net.ipv4.ping_group_range="1 0"
  else
    sx cli net.ipv4.ping_group_range="0 2147483647"
  fi
  route cli default via 198.18.0.1
  route cli unreachable 198.18.7.1
  route r1 198.18.2.0/24 via 198.18.1.2
  route r1 198.18.3.0/24 via 198.18.1.2
  route r1 unreachable 198.18.5.1
  route r1 prohibit 198.18.5.2
  route r1 blackhole 198.18.5.3
  route r2 default via 198.18.1.1
  route r2 198.18.3.0/24 via 198.18.2.2
  route r3 default via 198.18.2.1
  route tgt default via 198.18.3.1
  route rsp default via 198.18.4.1
  route6 cli default via fd77::1
  route6 r1 fd77:2::/64 via fd77:1::2
  route6 r1 fd77:3::/64 via fd77:1::2
  route6 r1 unreachable fd77:5::1
  route6 r2 default via fd77:1::1
  route6 r2 fd77:3::/64 via fd77:2::2
  route6 r3 default via fd77:2::1
  route6 tgt default via fd77:3::1
  route6 rsp default via fd77:4::1
  write_names
}

alive() {  # alive RUN: its creator still runs (same pid and start time)
  local pid started
  read -r pid started <"$STATE/$1/creator" 2>/dev/null || return 1
  [ -n "$started" ] && [ "$(start_time "$pid")" = "$started" ]
}

sweep() {  # removes the labs of runs whose creator is gone (kill -9 skips every trap)
  local f run
  mkdir -p "$STATE"
  exec 9>"$STATE/.sweep.lock"
  flock 9
  for f in /run/netns/qvlab-*-cli "$STATE"/*/; do
    [ -e "$f" ] || continue
    run=${f%/}; run=${run#/run/netns/qvlab-}; run=${run%-cli}; run=${run#"$STATE"/}
    alive "$run" || down "$run"
  done
}

case ${1:-} in
  up) RUN=${2:?RUN}; up "$RUN" "${3:?CREATOR_PID}" ;;
  down) down "${2:?RUN}" ;;
  sweep) sweep ;;
  *) echo "usage: $0 up RUN CREATOR_PID | down RUN | sweep" >&2; exit 64 ;;
esac
