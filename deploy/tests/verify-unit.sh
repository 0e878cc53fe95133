#!/bin/sh
# verify-unit.sh UNIT BINARY [DROP-IN README]
#   `systemd-analyze verify` on the service unit with its ExecStart pointed at BINARY (the
#   unit names /usr/bin/quorvane, which the package installs), failing on any complaint, even
#   one that verify itself lets pass; then again with the drop-in that README shows (it must
#   show it word for word) in the unit's .d folder; then its sandboxing as
#   `systemd-analyze security` rates it, which must stay at "OK" (an exposure of 3.0 or less
#   out of 10).
set -eu
unit=$1 binary=$2 dropin=${3:-} readme=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|/usr/bin/quorvane |$binary |" "$unit" >"$work/quorvane.service"
grep -q "^ExecStart=$binary " "$work/quorvane.service"
verify() {
  systemd-analyze verify --man=no "$work/quorvane.service" >"$work/verify.txt" 2>&1 || {
    cat "$work/verify.txt"; exit 1; }
  if [ -s "$work/verify.txt" ]; then
    echo "systemd-analyze verify complains$1:"; cat "$work/verify.txt"; exit 1
  fi
}
verify ""
if [ -n "$dropin" ]; then
  python3 - "$dropin" "$readme" <<'PY' || exit 1
import sys
dropin, readme = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
if dropin not in readme:
    sys.exit("README does not show %s word for word" % sys.argv[1])
PY
  mkdir "$work/quorvane.service.d"
  cp "$dropin" "$work/quorvane.service.d/"
  verify " of the drop-in $(basename "$dropin")"
fi
systemd-analyze security --offline=true --threshold=30 --no-pager "$work/quorvane.service" \
  >"$work/security.txt" 2>&1 || { cat "$work/security.txt"; exit 1; }
tail -n 1 "$work/security.txt"
echo "ok: verify clean"
