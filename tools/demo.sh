#!/bin/bash
# A short demonstration session against loopback only: nothing leaves this machine.
set -eu
cd "$(dirname "$0")/.."
bin=build/native/src/quorvane
if [ ! -x "$bin" ]; then
  echo "Built so far (no terminal edition yet):"
  find build/native -maxdepth 3 -type f -perm -u+x -name '*_tests' | sort
  exit 0
fi
demo=build/demo
mkdir -p "$demo"
echo "Demonstration: 5 probes of 127.0.0.1 as both targets; log files in $demo/log"
exec "$bin" --dir "$demo" --gateway 127.0.0.1 --outer 127.0.0.1 --count 5 --log --record all
