#!/bin/bash
# with-lab.sh COMMAND [ARG...]
#   Builds a fresh lab of network-namespace test hosts (see lab.sh for the picture), runs
#   COMMAND inside the lab's client namespace (`ip netns exec`, so the lab's hosts file and
#   resolver settings apply), removes the lab whatever happens, and exits with COMMAND's
#   status. Every run gets its own lab, so runs may overlap. Labs left by a killed run are
#   swept first. Without root it prints "skipped: needs root for network namespaces" and exits
#   77 (give CTest SKIP_RETURN_CODE 77).
#
# Read from the environment:
#   QV_LAB_RESPONDER     path of the built scripted responder (CMake target qv_responder);
#                        needed only for responder.sh
#   QV_LAB_ICMP_SOCKET   dgram (default): every group may open ICMP datagram sockets in the
#                        client namespace; raw: nobody may, so ICMP needs a raw socket (root)
#
# Exported to COMMAND:
#   QV_LAB_RUN           this run's name; the namespaces are qvlab-$QV_LAB_RUN-NODE
#   QV_LAB_CLI           client namespace (COMMAND runs in it), address QV_LAB_CLI_ADDR
#   QV_LAB_RSP           namespace of the scripted responder
#   QV_LAB_DIR           the run's state directory (responder.log is there)
#   QV_LAB_HOSTS_DIR     this directory: "$QV_LAB_HOSTS_DIR/responder.sh SCRIPT" starts a responder
#   QV_LAB_GATEWAY       198.18.0.1, r1: the client's default gateway (name gw.lab)
#   QV_LAB_ROUTER2       198.18.1.2, r2, second hop;  QV_LAB_ROUTER3 198.18.2.2, third hop
#   QV_LAB_TARGET        198.18.3.2, a plain host behind three routers (name tgt.lab, TTL 61)
#   QV_LAB_RSP_ADDR      198.18.4.2, the responder's host, behind r1 (name rsp.lab); without a
#                        running responder.sh it answers nothing
#   QV_LAB_NET_UNREACHABLE   198.18.6.1: r1 has no route, answers net unreachable (11002)
#   QV_LAB_HOST_UNREACHABLE  198.18.5.1: r1's unreachable route, host unreachable (11003)
#   QV_LAB_PROHIBITED        198.18.5.2: r1's prohibit route (type 3 code 13)
#   QV_LAB_BLACKHOLE         198.18.5.3: r1 drops it silently (11010)
#   QV_LAB_LOCAL_UNREACHABLE 198.18.7.1: the client's own unreachable route; sendto fails
#   QV_LAB_UNKNOWN_NAME      nosuch.lab, a name that does not resolve (nothing is sent)
#   IPv6 (ULA, on the same links; lab.sh has the picture):
#   QV_LAB_GATEWAY6      fd77::1, r1 (name gw6.lab, IPv6 only); QV_LAB_ROUTER2_6 fd77:1::2
#   QV_LAB_TARGET6       fd77:3::2, tgt behind three routers (name tgt6.lab, IPv6 only)
#   QV_LAB_SILENT6       fd77:4::2, rsp: answers no ICMPv6 echo (the responder is IPv4 only)
#   QV_LAB_NO_ROUTE6     fd77:5::1: r1's unreachable route, no route to destination (11002)
# r1 answers at most about 5 route errors a second (net.ipv4.route.error_cost/error_burst are
# global, not per namespace): space such probes 1 s apart beyond that. Time Exceeded and the
# responder's errors have no such limit.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 64; }
if [ "$(id -u)" != 0 ]; then
  echo "skipped: needs root for network namespaces"
  exit 77
fi
HOSTS_DIR=$(cd "$(dirname "$0")" && pwd)
RUN="$$-$RANDOM"
trap '"$HOSTS_DIR/lab.sh" down "$RUN"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$HOSTS_DIR/lab.sh" sweep
"$HOSTS_DIR/lab.sh" up "$RUN" "$$" || { echo "with-lab.sh: cannot build the lab" >&2; exit 1; }

export QV_LAB_RUN=$RUN QV_LAB_CLI=qvlab-$RUN-cli QV_LAB_RSP=qvlab-$RUN-rsp
export QV_LAB_DIR=/run/qvlab/$RUN QV_LAB_HOSTS_DIR=$HOSTS_DIR QV_LAB_CLI_ADDR=198.18.0.2
export QV_LAB_GATEWAY=198.18.0.1 QV_LAB_ROUTER2=198.18.1.2 QV_LAB_ROUTER3=198.18.2.2
export QV_LAB_TARGET=198.18.3.2 QV_LAB_RSP_ADDR=198.18.4.2
export QV_LAB_NET_UNREACHABLE=198.18.6.1 QV_LAB_HOST_UNREACHABLE=198.18.5.1
export QV_LAB_PROHIBITED=198.18.5.2 QV_LAB_BLACKHOLE=198.18.5.3
export QV_LAB_LOCAL_UNREACHABLE=198.18.7.1 QV_LAB_UNKNOWN_NAME=nosuch.lab
export QV_LAB_GATEWAY6=fd77::1 QV_LAB_ROUTER2_6=fd77:1::2 QV_LAB_TARGET6=fd77:3::2
export QV_LAB_SILENT6=fd77:4::2 QV_LAB_NO_ROUTE6=fd77:5::1
[ -n "${QV_LAB_RESPONDER:-}" ] && export QV_LAB_RESPONDER

# In the background, so that a TERM ends this script (and its trap the lab) at once rather
# than after COMMAND; teardown kills COMMAND, which lives in the client namespace.
ip netns exec "$QV_LAB_CLI" "$@" <&0 &
wait $!
