#!/bin/bash
# responder.sh SCRIPT | responder.sh stop      (from a command run by with-lab.sh, as root)
#   Starts the scripted echo responder (responder.cpp explains SCRIPT, e.g. "20,drop,err3/1")
#   in the lab's rsp namespace, answering for QV_LAB_RSP_ADDR / rsp.lab, and returns once it
#   listens. A responder started before in the same lab is stopped first, so the first request
#   after this call gets the first action. It runs until `responder.sh stop` or the teardown.
#   Each request is logged as a line appended to $QV_LAB_DIR/responder.log, e.g.
#     request=1 seq=7 id=4242 from=198.18.0.2 bytes=32 ttl=63 action=20
#   Needs QV_LAB_RSP and QV_LAB_DIR (exported by with-lab.sh) and QV_LAB_RESPONDER, the path of
#   the built responder (CMake target qv_responder).
set -euo pipefail
: "${QV_LAB_RSP:?run me from a with-lab.sh command}" "${QV_LAB_DIR:?run me from a with-lab.sh command}"
script=${1:?usage: responder.sh SCRIPT | stop}
pidfile=$QV_LAB_DIR/responder.pid

running() {  # the process lives and is not a zombie waiting for a parent that may never reap
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

stop() {
  [ -s "$pidfile" ] || return 0
  local pid i
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || true
  # Generous on a loaded machine; the next responder binds the same socket.
  for i in $(seq 1000); do running "$pid" || break; sleep 0.01; done
  rm -f "$pidfile"
}

stop
[ "$script" = stop ] && exit 0
: "${QV_LAB_RESPONDER:?set QV_LAB_RESPONDER to the qv_responder binary}"
out=$QV_LAB_DIR/responder.out
: >"$out"
# `ip netns exec` execs the responder, so $! is the responder itself.
ip netns exec "$QV_LAB_RSP" "$QV_LAB_RESPONDER" "$script" \
  >"$out" 2>>"$QV_LAB_DIR/responder.log" </dev/null &
echo $! >"$pidfile"
for i in $(seq 3000); do  # up to 30 s on a loaded machine
  grep -q '^ready$' "$out" && exit 0
  running "$(cat "$pidfile")" || break
  sleep 0.01
done
echo "responder.sh: the responder did not start (see $QV_LAB_DIR/responder.log)" >&2
exit 1
