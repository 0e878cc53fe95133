#!/bin/bash
# silence.sh NODE on|off      (from a command run by with-lab.sh, as root)
#   Makes router NODE (r1, r2 or r3) of the lab a silent hop, or ends that: it still forwards,
#   but the ICMP errors it makes itself (Time Exceeded, unreachable) towards the client's
#   network 198.18.0.0/24 go nowhere. A policy rule for locally made packets (iif lo) sends
#   them to a blackhole; forwarded packets take the main table as before.
set -euo pipefail
: "${QV_LAB_RUN:?run me from a with-lab.sh command}"
node=${1:?usage: silence.sh NODE on|off}
ns=qvlab-$QV_LAB_RUN-$node
case ${2:-} in
  on) ip netns exec "$ns" ip rule add iif lo to 198.18.0.0/24 blackhole priority 100 ;;
  off) ip netns exec "$ns" ip rule del priority 100 ;;
  *) echo "usage: $0 NODE on|off" >&2; exit 64 ;;
esac
