#!/bin/sh
# Installs what the builds and tests need on Debian 12, only when something is missing.
# Fonts: the window tests read texts back from the screen, so every font they rely on is
# installed here: Wine draws the program's texts (face 宋体, GB2312 charset, which no Linux
# font carries by name) with the CJK font it finds, fonts-wqy-microhei; its caption buttons,
# message boxes and dialog texts with its own fonts (fonts-wine, copied into each prefix by
# tools/wine-run.sh); fontconfig's default Latin font is fonts-dejavu-core.
# Screenshots use imagemagick and xdotool; the session report is checked in a headless
# chromium. The lab's diagnosis tests inject random loss and rate limits with iptables.
# ccache keeps compiled objects outside the clone (~/.cache/ccache), so a fresh clone builds
# from the cache.
# The deployment's tests and `make package` use promtool (prometheus), systemd-analyze
# (systemd), lintian and dpkg-shlibdeps (dpkg-dev).
# Safe to run again and again; `make` calls it before every build.
set -eu
packages="cmake ninja-build g++ make googletest g++-mingw-w64-x86-64-posix wine64 xvfb xauth
locales iproute2 util-linux fonts-wqy-microhei fonts-wine fonts-dejavu-core imagemagick xdotool x11-utils iputils-ping
python3 python3-prometheus-client jq ccache prometheus systemd lintian dpkg-dev chromium iptables"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: missing packages:$missing; run as root (or install them) first" >&2
    exit 1
  fi
  echo "setup: installing$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
# Wine needs a GBK (code page 936) locale for the program's byte strings.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: the zh_CN.UTF-8 locale is missing; run as root first" >&2
    exit 1
  fi
  sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi
# Sealed namespace runs bind a tmpfs here (see tests/hosts).
[ "$(id -u)" != 0 ] || mkdir -p /etc/netns /run/netns
