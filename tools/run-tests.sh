#!/bin/bash
# Runs every test suite and prints CTest's summary for each; fails if any suite fails.
set -u
cd "$(dirname "$0")/.."
failed=()

suite() {  # suite NAME command...
  echo
  echo "=== $1 ==="
  if ! "${@:2}"; then failed+=("$1"); fi
}

suite "native tests" ctest --preset native -j2
# Wine needs an X display even for tests without windows; xvfb-run brings its own.
suite "Windows tests under Wine" \
  xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset windows
suite "native tests under ASan+UBSan" \
  env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --preset asan -j2 -LE integration
suite "native tests under TSan" \
  env TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -j2 -LE integration

echo
if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test suites passed"
