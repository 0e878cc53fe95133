#!/bin/bash
# wine-gui.sh PREFIX TEST_EXE [GTEST_ARG...]      (as the COMMAND of with-lab.sh)
#   The GUI tests that need a lab (tests/gui/lab): runs TEST_EXE, a Windows GoogleTest program
#   that drives the real quorvane.exe, under Wine inside this lab client namespace, with the
#   Wine prefix PREFIX, which must serve no other namespace (its wineserver and nsiproxy, which
#   sends the program's ICMP, live here). The prefix is made on first use and kept; its Wine
#   session is started here and ended at the end.
#
#   X display: the DISPLAY of the caller when it can be reached from this namespace (an X
#   server's filesystem socket can; its abstract socket is per network namespace), otherwise
#   an Xvfb of its own, 1920x1080, stopped at the end.
#
#   While the tests run, this script carries out their requests to the lab (lab_control.cpp):
#   a file N.req in QV_GUI_LAB_REQUESTS holding one line, answered by N.done holding the exit
#   status. Only these lines are understood; anything else is refused:
#     responder SCRIPT       responder.sh SCRIPT (letters, digits, "," and "/" only)
#     silence rN on|off      silence.sh rN on|off
#     fault CASE on|off      chain-lab.sh fault QV_CHAIN_RUN CASE on|off (run by chain-gui.sh;
#                            CASE loss-r1..loss-r5, limit-r2, silent-tgt or route)
set -uo pipefail
PREFIX=${1:?usage: wine-gui.sh PREFIX TEST_EXE [GTEST_ARG...]}
EXE=${2:?usage: wine-gui.sh PREFIX TEST_EXE [GTEST_ARG...]}
shift 2
HOSTS_DIR=$(cd "$(dirname "$0")" && pwd)
RUN_WINE="$HOSTS_DIR/../../tools/wine-run.sh"

: "${QV_LAB_CLI:?run me through with-lab.sh}" "${QV_LAB_DIR:?run me through with-lab.sh}"
if [ "$(ip netns identify $$)" != "$QV_LAB_CLI" ]; then
  echo "wine-gui.sh: not inside the lab's client namespace $QV_LAB_CLI" >&2
  exit 1
fi

REQUESTS=$QV_LAB_DIR/gui-requests
mkdir -p "$REQUESTS"
xvfb_pid=
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  "$RUN_WINE" "$PREFIX" --stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$QV_LAB_DIR/xvfb.display" \
    >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1500); do [ -s "$QV_LAB_DIR/xvfb.display" ] && break; sleep 0.02; done
  DISPLAY=:$(head -n1 "$QV_LAB_DIR/xvfb.display")
  export DISPLAY
  xdpyinfo >/dev/null 2>&1 || { echo "wine-gui.sh: no X display" >&2; exit 1; }
fi
echo "wine-gui.sh: X display $DISPLAY"

winpath() { printf 'Z:%s' "${1//\//\\}"; }
QV_GUI_LAB_REQUESTS=$(winpath "$REQUESTS")
QV_GUI_LAB_DIR=$(winpath "$QV_LAB_DIR")
export QV_GUI_LAB_REQUESTS QV_GUI_LAB_DIR

serve() {  # serve N.req: carries out one request and answers it
  local request=$1 line status=64
  line=$(head -n1 "$request")
  if [[ $line =~ ^responder\ ([a-z0-9,/]+)$ ]]; then
    "$HOSTS_DIR/responder.sh" "${BASH_REMATCH[1]}" >/dev/null; status=$?
  elif [[ $line =~ ^silence\ (r[123])\ (on|off)$ ]]; then
    "$HOSTS_DIR/silence.sh" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"; status=$?
  elif [[ -n ${QV_CHAIN_RUN:-} && $line =~ ^fault\ (loss-r[1-5]|limit-r2|silent-tgt|route)\ (on|off)$ ]]; then
    "$HOSTS_DIR/chain-lab.sh" fault "$QV_CHAIN_RUN" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    status=$?
  else
    echo "wine-gui.sh: refused request: $line" >&2
  fi
  echo "$status" >"${request%.req}.part"
  mv "${request%.req}.part" "${request%.req}.done"
  rm -f "$request"
}

"$RUN_WINE" "$PREFIX" --start || { echo "wine-gui.sh: no Wine session" >&2; exit 1; }
"$RUN_WINE" "$PREFIX" "$EXE" "$@" </dev/null &
tests=$!
while kill -0 "$tests" 2>/dev/null; do
  for request in "$REQUESTS"/*.req; do [ -e "$request" ] && serve "$request"; done
  sleep 0.05
done
wait "$tests"
status=$?
exit "$status"
