#!/bin/bash
# package_test.sh SOURCE_DIR
#   `make package` twice, a clock second apart: the two packages must be the same bytes (every
#   time stamp is SOURCE_DATE_EPOCH's, lintian clean as package.sh checks); then the package's
#   life on this machine (package_lifecycle.sh, as root).
set -euo pipefail
cd "$1"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=$(date +%s)
tools/package.sh >"$work/first.txt" 2>&1 || { cat "$work/first.txt"; exit 1; }
cp build/package/quorvane_*.deb "$work/first.deb"
while [ "$(date +%s)" = "$first" ]; do sleep 0.1; done
tools/package.sh >"$work/second.txt" 2>&1 || { cat "$work/second.txt"; exit 1; }
deb=$(ls build/package/quorvane_*.deb)
if ! cmp "$work/first.deb" "$deb"; then
  echo "FAIL: two builds of the package differ"; exit 1
fi
echo "ok: two builds give the same bytes: $(sha256sum <"$deb" | cut -c1-16)… $(basename "$deb")"
grep "lintian" "$work/second.txt"
exec "$(dirname "$0")/package_lifecycle.sh" "$deb"
