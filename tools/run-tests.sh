#!/bin/bash
# Runs every test suite and prints CTest's summary for each; fails if any suite fails.
#
# The suites share nothing (each has its own build tree, every Wine test its own prefix, every
# lab its own namespaces), so they run side by side: the Windows suite, which mostly waits for
# Wine, for the program's one-second probes and for the lab's hosts, runs beside the native
# suite, the sanitizer builds and the two sanitizer suites, which mostly compute. Each suite's
# output is kept and printed whole when it ends, in a fixed order. `make test` builds the native
# and Windows presets before; the sanitizer presets are built here.
set -u
cd "$(dirname "$0")/.."
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed=()
pids=()

start() {  # start NAME command...: the suite runs in the background, its output kept
  local name=$1
  { SECONDS=0; "${@:2}"; echo "$? $SECONDS" >"$logs/$name.status"; } >"$logs/$name.out" 2>&1 &
  pids+=($!)
}

finish() {  # finish NAME: waits for the suite and prints its output and outcome
  local name=$1 status seconds
  while [ ! -e "$logs/$name.status" ]; do
    wait -n 2>/dev/null || sleep 1
  done
  read -r status seconds <"$logs/$name.status"
  echo
  echo "=== $name ($seconds s) ==="
  cat "$logs/$name.out"
  [ "$status" = 0 ] || failed+=("$name")
}

build() {  # build PRESET: configure and build a preset (the sanitizer builds run here, beside
           # the Windows suite, rather than before every suite)
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

sanitizers() {  # the two sanitizer suites side by side, one test at a time each
  start "native tests under ASan+UBSan" \
    env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --preset asan -LE integration
  start "native tests under TSan" \
    env TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -LE integration
}

# Wine needs an X display even for tests without windows; xvfb-run brings its own.
start "Windows tests under Wine" \
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset windows -j2
start "native tests" ctest --preset native -j2
finish "native tests"
for preset in asan tsan; do
  echo
  echo "=== $preset build ==="
  build "$preset" || failed+=("$preset build")
done
sanitizers
finish "Windows tests under Wine"
finish "native tests under ASan+UBSan"
finish "native tests under TSan"

echo
if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test suites passed"
