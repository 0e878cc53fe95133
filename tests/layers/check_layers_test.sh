#!/bin/sh
# The layer check passes on the tree as it is, and fails, naming the file, on each planted
# back edge: a copy of src/ gets one include that points the wrong way.
set -u
top=$1
check="$top/tools/check-layers.py"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0

python3 "$check" "$top/src" || { echo "FAIL: the tree itself breaks the layers"; failed=1; }

# file that gets the include | the include
while IFS='|' read -r file include; do
  rm -rf "$work/src" && cp -r "$top/src" "$work/src"
  printf '#include "%s"\n' "$include" >>"$work/src/$file"
  out=$(python3 "$check" "$work/src")
  if [ $? -eq 0 ]; then
    echo "FAIL: $file including $include passed"; failed=1
  elif ! printf '%s\n' "$out" | grep -q "^src/$file:[0-9]*: .*$include"; then
    echo "FAIL: $file including $include: the message does not name them: $out"; failed=1
  fi
done <<'TABLE'
util/text_ops.cpp|platform/fs.h
platform/fs.h|core/session.h
core/session.cpp|app/main_window.h
core/probe.cpp|net/trace_route.h
net/trace_route.cpp|core/session.h
speed/speed_result.cpp|cli/run.h
cli/run.cpp|app/main_window.h
cli/run.cpp|platform/posix/icmp_packet.h
app/main_window.cpp|platform/win32/wide.h
TABLE

mkdir -p "$work/src/newlayer" && echo '#include "util/text_ops.h"' >"$work/src/newlayer/x.cpp"
python3 "$check" "$work/src" >/dev/null && { echo "FAIL: a folder without a place passed"; failed=1; }

[ "$failed" = 0 ] && echo "layer check: every planted back edge refused"
exit "$failed"
