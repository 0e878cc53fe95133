#!/bin/bash
# package_lifecycle.sh DEB (as root)
#   The package installed, upgraded, removed and purged with dpkg in the real root, its
#   maintainer scripts run by dpkg as on any Debian machine. No systemd runs here, so in a
#   mount namespace of its own the test puts a /run/systemd/system (what the scripts take as
#   "systemd is running"), a policy-rc.d that allows and a systemctl that records its calls
#   and keeps the unit's state; deb-systemd-helper and deb-systemd-invoke are the real ones.
#   Checked: the binary's capability, the unit enabled and started on install, restarted on
#   upgrade, stopped on removal, its enablement and state gone after the purge; and that the
#   postinst without setcap says so and still succeeds.
set -euo pipefail
deb=$(realpath "$1")
[ "$(id -u)" = 0 ] || { echo "skipped: needs root"; exit 77; }
if dpkg-query -W -f '${Status}' quorvane 2>/dev/null | grep -q installed; then
  echo "skipped: a quorvane package is installed on this machine; not touching it"; exit 77
fi
if [ -z "${QV_IN_NAMESPACE:-}" ]; then
  exec env QV_IN_NAMESPACE=1 unshare --mount --propagation private "$0" "$@"
fi

work=$(mktemp -d)
cleanup() {
  status=$?
  if [ "$status" != 0 ] && [ -e "$work/dpkg.txt" ]; then
    echo "-- dpkg said:"; cat "$work/dpkg.txt"; echo "-- calls:"; cat "$calls"
  fi
  dpkg -P quorvane >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
calls=$work/calls
mkdir -p "$work/bin" "$work/run" "$work/v2"
mount -t tmpfs tmpfs /run/systemd
mkdir /run/systemd/system
cat >"$work/policy-rc.d" <<EOF
#!/bin/sh
echo "policy-rc.d \$*" >>$calls
exit 0
EOF
chmod 755 "$work/policy-rc.d"
mount --bind "$work/policy-rc.d" /usr/sbin/policy-rc.d
# systemctl: what works without a running systemd (--root=, as deb-systemd-helper enables a
# unit by its presets) is the real one; the rest as deb-systemd-invoke asks it, enabled
# meaning that the unit's link is there.
real_systemctl=$(command -v systemctl)
cat >"$work/bin/systemctl" <<EOF
#!/bin/sh
echo "systemctl \$*" >>$calls
case "\$*" in --root=*) exec $real_systemctl "\$@" ;; esac
args=\$(echo "\$*" | sed 's/--system //; s/--quiet //; s/-- //')
case "\$args" in
  --version*) echo "systemd 252 (252.33-1~deb12u1)" ;;
  is-enabled*) [ -L /etc/systemd/system/multi-user.target.wants/quorvane.service ] &&
      echo enabled || { echo disabled; exit 1; } ;;
  is-active*) [ -e $work/run/active ] || exit 3 ;;
  start*|restart*) touch $work/run/active ;;
  stop*) rm -f $work/run/active ;;
esac
EOF
chmod 755 "$work/bin/systemctl"
export PATH=$work/bin:$PATH

step() { echo "== $*"; : >"$calls"; }
shown() { sed 's/^/   /' "$calls"; }  # what the maintainer scripts asked of systemd
called() { grep -qx -- "$1" "$calls" || { echo "FAIL: no '$1' among:"; cat "$calls"; exit 1; }; }
not_called() { ! grep -q -- "$1" "$calls" || { echo "FAIL: '$1' among:"; cat "$calls"; exit 1; }; }
exists() { [ -e "$1" ] || [ -L "$1" ] || { echo "FAIL: $1 missing"; exit 1; }; }
gone() { [ ! -e "$1" ] && [ ! -L "$1" ] || { echo "FAIL: $1 still there"; exit 1; }; }
wants=/etc/systemd/system/multi-user.target.wants/quorvane.service

# The upgrade: the same package as the next version.
dpkg-deb -R "$deb" "$work/v2/tree"
sed -i 's/^Version: .*/&+1/' "$work/v2/tree/DEBIAN/control"
dpkg-deb -b --root-owner-group "$work/v2/tree" "$work/v2/quorvane.deb" >/dev/null

step "install"
dpkg -i "$deb" >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt"; exit 1; }
caps=$(getcap /usr/bin/quorvane)
echo "$caps"
grep -q "cap_net_raw=ep" <<<"$caps" || { echo "FAIL: no cap_net_raw=ep"; exit 1; }
exists "$wants"
echo "enabled: $(readlink "$wants")"
called "systemctl --system daemon-reload"
called "policy-rc.d quorvane.service start"
called "systemctl --quiet --system start quorvane.service"
[ -e "$work/run/active" ] || { echo "FAIL: not started"; exit 1; }
shown
# What the service leaves: its state, as DynamicUser keeps it.
mkdir -p /var/lib/private/quorvane/log
echo "[pingtest]" >/var/lib/private/quorvane/ini.ini
ln -s private/quorvane /var/lib/quorvane

step "upgrade"
dpkg -i "$work/v2/quorvane.deb" >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt"; exit 1; }
called "systemctl --quiet --system restart quorvane.service"
not_called " stop quorvane.service"
getcap /usr/bin/quorvane | grep -q "cap_net_raw=ep" || { echo "FAIL: capability lost"; exit 1; }
exists "$wants"
shown

step "remove"
dpkg -r quorvane >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt"; exit 1; }
called "systemctl stop quorvane.service"
[ ! -e "$work/run/active" ] || { echo "FAIL: still running"; exit 1; }
gone /usr/bin/quorvane
exists /etc/default/quorvane
exists /var/lib/private/quorvane/ini.ini
shown

step "purge"
dpkg -P quorvane >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt"; exit 1; }
for path in /var/lib/quorvane /var/lib/private/quorvane /etc/default/quorvane "$wants" \
    /var/lib/systemd/deb-systemd-helper-enabled/quorvane.service.dsh-also \
    /var/lib/systemd/deb-systemd-helper-masked/quorvane.service; do
  gone "$path"
done
shown
echo "   gone: /var/lib/quorvane, /var/lib/private/quorvane, /etc/default/quorvane, the links"

step "postinst without setcap"
mkdir "$work/nosetcap"
ln -s "$(command -v sh)" "$work/nosetcap/sh"
for tool in deb-systemd-helper deb-systemd-invoke systemctl; do  # nothing of the real root
  printf '#!/bin/sh\nexit 0\n' >"$work/nosetcap/$tool"
  chmod 755 "$work/nosetcap/$tool"
done
dpkg-deb -e "$deb" "$work/control"
if ! PATH=$work/nosetcap sh "$work/control/postinst" configure >"$work/out" 2>&1; then
  echo "FAIL: the postinst failed without setcap:"; cat "$work/out"; exit 1
fi
grep -q "setcap is not installed" "$work/out" || { echo "FAIL: not said:"; cat "$work/out"; exit 1; }
echo "$(head -n 1 "$work/out")"
echo "ok: installed (capability, enabled, started), upgraded (restarted), removed (stopped), purged (state and enablement gone)"
