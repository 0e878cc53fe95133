#!/bin/bash
# adapters_lab.sh: the adapter scan and the gateway candidates in a lab client namespace.
# Run as `tests/hosts/with-lab.sh tests/integration/adapters_lab.sh` (CTest does so).
#
# Beside the lab's to-r1 (198.18.0.2/24, default route via 198.18.0.1) the client gets
#   side0  198.18.9.2/24 and 198.18.9.3/24, no gateway
#   noip0  no IPv4 address at all
# (veth pairs whose other ends lie in the lab's tgt namespace, so they go with the lab). Both
# scans must list the three in index order, without lo, the gateway "0.0.0.0" for the two
# without one, and the lab's resolv.conf server. Then the terminal edition: `quorvane gateways`,
# a session that takes the scanned gateway, and the refusals that must stay.
#
# Read from the environment:
#   QV_ADAPTER_DUMP       the native adapter_dump
#   QV_BINARY             the native quorvane
#   QV_WINDOWS_BUILD_DIR  the windows preset's build tree; when it holds
#                         tests/integration/adapter_dump.exe, that runs under Wine here too,
#                         with a Wine prefix of its own (wineprefix-netns) whose wineserver
#                         lives in this namespace and is ended before the script exits.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
WINE_EXE=${QV_WINDOWS_BUILD_DIR:-}/tests/integration/adapter_dump.exe
WINE_PREFIX=${QV_WINDOWS_BUILD_DIR:-}/wineprefix-netns
failures=0

cleanup() {
  if [ -e "$WINE_PREFIX/.ready" ]; then
    WINEPREFIX=$WINE_PREFIX /usr/lib/wine/wineserver64 -k 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
passed() { echo "ok: $*"; }

expect_file() {  # expect_file WHAT EXPECTED_FILE ACTUAL_FILE
  if diff -u "$2" "$3"; then echo "ok: $1"; else fail "$1"; fi
}

# Safety: the scans must see the lab, never this machine's own interfaces.
[ -n "${QV_LAB_RUN:-}" ] && [ -e /sys/class/net/to-r1 ] || { echo "not in a lab client"; exit 1; }

ip link add side0 type veth peer name side0-peer netns "qvlab-$QV_LAB_RUN-tgt" &&
  ip link set side0 address 02:00:c6:12:09:02 &&
  ip addr add 198.18.9.2/24 dev side0 && ip addr add 198.18.9.3/24 dev side0 &&
  ip link set side0 up &&
  ip link add noip0 type veth peer name noip0-peer netns "qvlab-$QV_LAB_RUN-tgt" &&
  ip link set noip0 address 02:00:c6:12:0a:02 && ip link set noip0 up ||
  { echo "cannot add the interfaces"; exit 1; }
MAC_R1=$(tr 'a-f:' 'A-F-' </sys/class/net/to-r1/address)

common_part() { sed 's/ | .*//' "$1"; }

write_expected() {  # write_expected GATEWAY_OF_TO_R1 FILE [IPV6_ROUTER_OF_TO_R1]
  cat >"$2" <<EOF
[to-r1]$1 ip=198.18.0.2 mask=255.255.255.0 mac=$MAC_R1 type=6 ETHERNET dns=127.0.0.1,
[side0]0.0.0.0 ip=198.18.9.2 mask=255.255.255.0 mac=02-00-C6-12-09-02 type=6 ETHERNET dns=127.0.0.1,
[noip0]0.0.0.0 ip=0.0.0.0 mask=0.0.0.0 mac=02-00-C6-12-0A-02 type=6 ETHERNET dns=127.0.0.1,
EOF
  if [ -n "${3:-}" ]; then echo "ipv6 [to-r1]$3" >>"$2"; fi
}

wine_dump() {  # wine_dump OUT: the Windows scan, run in this namespace
  env -u DISPLAY "$HERE/../../tools/wine-run.sh" "$WINE_PREFIX" "$WINE_EXE" >"$1" 2>"$1.err"
}

check_scans() {  # check_scans GATEWAY_OF_TO_R1 LABEL [IPV6_ROUTER_OF_TO_R1]
  write_expected "$1" "$WORK/expected" "${3:-}"
  "$QV_ADAPTER_DUMP" >"$WORK/linux"
  common_part "$WORK/linux" >"$WORK/linux.common"
  expect_file "Linux scan, $2" "$WORK/expected" "$WORK/linux.common"
  grep -qx '.* | name=\(to-r1\|side0\|noip0\) friendly= dhcp=0' "$WORK/linux" &&
    [ "$(grep -c ' | name=' "$WORK/linux")" = 3 ] || fail "Linux scan names: $(cat "$WORK/linux")"
  [ -e "$WINE_EXE" ] || return 0
  if ! wine_dump "$WORK/wine"; then
    fail "Windows scan under Wine ended badly: $(cat "$WORK/wine.err")"
    return
  fi
  tr -d '\r' <"$WORK/wine" >"$WORK/wine.lf"
  common_part "$WORK/wine.lf" >"$WORK/wine.common"
  # Wine 8 sees no IPv6 on the interfaces (no IPv6 routes, no IPv6 interface index), so its
  # scan lists no IPv6 router; the IPv4 list stays as it is.
  write_expected "$1" "$WORK/expected"
  expect_file "Windows scan under Wine, $2" "$WORK/expected" "$WORK/wine.common"
  # Wine names adapters by GUID, refuses the router configuration (so no friendly name, and
  # the friendly-name call that would end the process is not made) and calls every adapter
  # DHCP-enabled.
  [ "$(grep -c ' | name={[0-9A-F-]*} friendly= dhcp=1$' "$WORK/wine.lf")" = 3 ] ||
    fail "Windows scan names: $(cat "$WORK/wine.lf")"
}

quorvane_session() {  # quorvane_session DIR ARGS...: one probe per target, outputs in DIR
  local dir=$1
  shift
  "$QV_BINARY" --dir "$dir" --outer "$QV_LAB_TARGET" --count 1 --no-log --plain "$@" \
    >"$dir/out" 2>"$dir/err"
}

if [ -e "$WINE_EXE" ]; then
  echo "Windows scan: $WINE_EXE"
else
  echo "Windows scan not checked: no $WINE_EXE (build the windows preset first)"
fi

# 1. Both scans, with the lab's default route.
check_scans 198.18.0.1 "default route via to-r1" fd77::1

# 2. quorvane gateways lists the same candidates, then the lab's IPv6 default router; a
#    link-local router keeps its interface as its zone; without IPv6 default routes the
#    list is the IPv4 one alone.
printf '[to-r1]198.18.0.1\n[side0]0.0.0.0\n[noip0]0.0.0.0\n[to-r1]fd77::1\n' >"$WORK/items"
"$QV_BINARY" gateways >"$WORK/gateways" 2>&1
expect_file "quorvane gateways" "$WORK/items" "$WORK/gateways"
ip -6 route replace default via fe80::1 dev side0
printf '[to-r1]198.18.0.1\n[side0]0.0.0.0\n[noip0]0.0.0.0\n[side0]fe80::1%%side0\n' >"$WORK/items"
"$QV_BINARY" gateways >"$WORK/gateways" 2>&1
expect_file "quorvane gateways, a link-local IPv6 router" "$WORK/items" "$WORK/gateways"
ip -6 route del default
printf '[to-r1]198.18.0.1\n[side0]0.0.0.0\n[noip0]0.0.0.0\n' >"$WORK/items"
"$QV_BINARY" gateways >"$WORK/gateways" 2>&1
expect_file "quorvane gateways without IPv6 routers" "$WORK/items" "$WORK/gateways"

# 3. A session with no gateway given or stored takes to-r1's and says so; it is not stored.
mkdir "$WORK/s1"
quorvane_session "$WORK/s1"
code=$?
[ $code = 0 ] &&
  [ "$(head -n1 "$WORK/s1/err")" = "quorvane: no gateway given; using 198.18.0.1 of [to-r1]" ] &&
  grep -qx '== IP 198.18.0.1 ==' "$WORK/s1/out" &&
  passed "a session without a gateway takes to-r1's" ||
  fail "session without a gateway (exit $code): $(cat "$WORK/s1/err" "$WORK/s1/out")"
! grep -q 'gway_ip' "$WORK/s1/ini.ini" 2>/dev/null && passed "the chosen gateway is not stored" ||
  fail "the chosen gateway was stored"

# 4. A gateway given on the command line, even an empty one, or stored, is never replaced.
mkdir "$WORK/s2" "$WORK/s3"
quorvane_session "$WORK/s2" --gateway "  "
code=$?
[ $code = 2 ] && ! grep -q 'no gateway given' "$WORK/s2/err" &&
  passed "an empty --gateway still refuses" ||
  fail "an empty --gateway was replaced (exit $code): $(cat "$WORK/s2/err")"
printf '[pingtest]\r\ngway_ip=198.18.1.2\r\n' >"$WORK/s3/ini.ini"
quorvane_session "$WORK/s3"
code=$?
[ $code = 0 ] && ! grep -q 'no gateway given' "$WORK/s3/err" &&
  grep -qx '== IP 198.18.1.2 ==' "$WORK/s3/out" &&
  passed "a stored gateway is kept" ||
  fail "a stored gateway was replaced (exit $code): $(cat "$WORK/s3/err")"

# 5. Without the default route no adapter has a gateway: the session refuses as before.
ip route del default
check_scans 0.0.0.0 "no default route"
mkdir "$WORK/s4"
quorvane_session "$WORK/s4"
code=$?
[ $code = 2 ] && grep -q -- '--gateway ADDR' "$WORK/s4/err" &&
  ! grep -q 'no gateway given' "$WORK/s4/err" &&
  passed "no gateway anywhere still refuses" ||
  fail "no refusal without any gateway (exit $code): $(cat "$WORK/s4/err")"

if [ $failures != 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all adapter checks passed"
