#!/bin/bash
# `make package`: the Debian package of the terminal edition (binary, service unit, its
# defaults, alerting rules, manual page, README) from build/package, then lintian on it:
# any error fails the target (warnings and notes are shown).
set -euo pipefail
cd "$(dirname "$0")/.."
# Reproducible: every time stamp in the package (the changelog's date, the files' and the
# archives' times) is the last commit's, unless the caller names one.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
fi
export SOURCE_DATE_EPOCH
cmake --preset package >/dev/null
cmake --build --preset package
rm -f build/package/quorvane_*.deb
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls build/package/quorvane_*.deb)
echo "package: $deb"
dpkg-deb --contents "$deb" | awk '{print "  " $6}'
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 || true)
report=$(grep -v "^running with root privileges" <<<"$report" || true)
[ -z "$report" ] || echo "$report"
if grep -q '^E: ' <<<"$report"; then
  echo "package: lintian reports errors" >&2
  exit 1
fi
echo "package: lintian reports no error"
