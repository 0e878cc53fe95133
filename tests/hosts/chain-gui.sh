#!/bin/bash
# chain-gui.sh PREFIX TEST_EXE [GTEST_ARG...]
#   The GUI lab tests of the route watch: builds a fresh chain of routers (chain-lab.sh),
#   runs wine-gui.sh PREFIX TEST_EXE GTEST_ARG... inside the chain's client namespace, removes
#   the chain whatever happens, and exits with the tests' status. The tests ask for the
#   chain's faults through wine-gui.sh's requests ("fault CASE on|off"). Without root it
#   prints "skipped: needs root for network namespaces" and exits 77.
#
# Exported to the tests (beside what wine-gui.sh exports):
#   QV_CHAIN_RUN       this run's name; the namespaces are qvchain-$QV_CHAIN_RUN-NODE
#   QV_LAB_CLI_ADDR    198.18.0.2, the client; QV_CHAIN_GATEWAY 198.18.0.1 (r1);
#   QV_CHAIN_TARGET    198.18.4.2, the target behind r1..r4 (hop 5)
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 PREFIX TEST_EXE [GTEST_ARG...]" >&2; exit 64; }
if [ "$(id -u)" != 0 ]; then
  echo "skipped: needs root for network namespaces"
  exit 77
fi
HOSTS_DIR=$(cd "$(dirname "$0")" && pwd)
RUN="$$-$RANDOM"
STATE=$(mktemp -d /tmp/qvchain-gui.XXXXXX)
trap '"$HOSTS_DIR/chain-lab.sh" down "$RUN"; rm -rf "$STATE"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$HOSTS_DIR/chain-lab.sh" sweep
"$HOSTS_DIR/chain-lab.sh" up "$RUN" "$$" || { echo "chain-gui.sh: cannot build the chain" >&2; exit 1; }

export QV_CHAIN_RUN=$RUN QV_LAB_CLI=qvchain-$RUN-cli QV_LAB_DIR=$STATE
export QV_LAB_CLI_ADDR=198.18.0.2 QV_CHAIN_GATEWAY=198.18.0.1 QV_CHAIN_TARGET=198.18.4.2
ip netns exec "$QV_LAB_CLI" "$HOSTS_DIR/wine-gui.sh" "$@" <&0 &
wait $!
