#!/bin/sh
# Screenshots of quorvane.exe under Wine on a private Xvfb display, into build/screenshots/:
#   main-idle.png      the main window as it opens (first run, no settings)
#   main-session.png   the main window during a loopback session (both targets 127.0.0.1)
#   screen-session.png the whole screen then, with Wine's notification area and its icon
# The program runs from a temporary program directory; the session probes loopback only.
set -eu
cd "$(dirname "$0")/.."
build="$PWD/build/windows"
[ -f "$build/src/quorvane.exe" ] || { echo "screenshots: build the windows preset first" >&2; exit 1; }
out="$PWD/build/screenshots"
mkdir -p "$out"
dir=$(mktemp -d /tmp/qv-screenshots.XXXXXX)
trap 'rm -rf "$dir"' EXIT
cp "$build/src/quorvane.exe" "$dir/"

xvfb-run -a -s "-screen 0 1920x1080x24" sh -eu -c '
  run="$0 $1"; drive="$2/tools/drive/qv_drive.exe"; dir="$3"; out="$4"
  shot() { import -window "$(xdotool search --name "^Quorvane v1.6" | head -n 1)" "$out/$1"; }
  $run --start
  $run "$dir/quorvane.exe" & program=$!
  $run "$drive" wait sleep 1000
  shot main-idle.png
  $run "$drive" close
  wait $program
  printf "[pingtest]\r\ngway_ip=127.0.0.1\r\nouter_ip=127.0.0.1\r\nlog=1\r\ngway_pi_start=1\r\n" >"$dir/ini.ini"
  $run "$dir/quorvane.exe" & program=$!
  $run "$drive" wait click 110 sleep 6500
  shot main-session.png
  xdotool mousemove 13 32 sleep 2
  import -window root "$out/screen-session.png"
  $run "$drive" close
  wait $program
  $run --stop' "$PWD/tools/wine-run.sh" "$build/wineprefix" "$build" "$dir" "$out"
echo "screenshots in $out:"
ls "$out"
