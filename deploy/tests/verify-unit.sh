#!/bin/sh
# verify-unit.sh UNIT BINARY
#   `systemd-analyze verify` on the service unit with its ExecStart pointed at BINARY (the
#   unit names /usr/bin/quorvane, which the package installs), failing on any complaint, even
#   one that verify itself lets pass; then its sandboxing as `systemd-analyze security` rates
#   it, which must stay at "OK" (an exposure of 3.0 or less out of 10).
set -eu
unit=$1 binary=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|/usr/bin/quorvane |$binary |" "$unit" >"$work/quorvane.service"
grep -q "^ExecStart=$binary " "$work/quorvane.service"
systemd-analyze verify --man=no "$work/quorvane.service" >"$work/verify.txt" 2>&1 || {
  cat "$work/verify.txt"; exit 1; }
if [ -s "$work/verify.txt" ]; then
  echo "systemd-analyze verify complains:"; cat "$work/verify.txt"; exit 1
fi
systemd-analyze security --offline=true --threshold=30 --no-pager "$work/quorvane.service" \
  >"$work/security.txt" 2>&1 || { cat "$work/security.txt"; exit 1; }
tail -n 1 "$work/security.txt"
echo "ok: verify clean"
