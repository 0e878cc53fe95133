#!/bin/bash
# `make run`: quorvane.exe under Wine.
# - With a working display ($DISPLAY): the program opens there from a program directory under
#   build/run/, and keeps its ini.ini and log/ there between runs.
# - Without one: a short loopback session under Xvfb from a fresh program directory whose
#   ini.ini names 127.0.0.1 for both targets (never the program's default public hosts), with
#   logging on; a screenshot of the main window during the session; then the window is
#   closed, which stops the session and closes its files.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
exe=build/windows/src/quorvane.exe
drive=build/windows/tools/drive/qv_drive.exe
prefix=$root/build/windows/wineprefix-run
wine_run() { "$root/tools/wine-run.sh" "$prefix" "$@"; }
[ -x "$exe" ] || { echo "run: $exe is missing (make windows)" >&2; exit 1; }

write_loopback_ini() {  # CR LF lines, as the program's own profile writes them
  printf '[pingtest]\r\ngway_ip=127.0.0.1\r\nouter_ip=127.0.0.1\r\nlog=1\r\n' >"$1/ini.ini"
}

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  dir=$root/build/run/program
  mkdir -p "$dir"
  cp "$exe" "$dir/"
  [ -e "$dir/ini.ini" ] || write_loopback_ini "$dir"
  echo "Starting quorvane.exe on $DISPLAY from $dir (its settings and logs stay there)."
  echo "The first start creates a Wine prefix in $prefix (about 10 s)."
  wine_run --start
  wine_run "$dir/quorvane.exe"
  wine_run --stop
  echo "Log directories: $dir/log"
  exit 0
fi

# No display: a short session under Xvfb, driven from outside.
dir=$root/build/run/headless-$(date +%Y%m%d%H%M%S)
mkdir -p "$dir"
cp "$exe" "$dir/"
write_loopback_ini "$dir"
shot=$dir/main-window.png
seconds=${QV_RUN_SECONDS:-6}
cat >"$dir/session.sh" <<SCRIPT
set -eu
"$root/tools/wine-run.sh" "$prefix" --start
"$root/tools/wine-run.sh" "$prefix" "$dir/quorvane.exe" >"$dir/wine.log" 2>&1 &
"$root/tools/wine-run.sh" "$prefix" "$root/$drive" wait click 110 sleep $((seconds * 1000))
id=\$(xdotool search --name '^Quorvane v1\.6' | head -n1)
import -window "\$id" "$shot" 2>/dev/null || import -window root "$shot"
"$root/tools/wine-run.sh" "$prefix" "$root/$drive" close
"$root/tools/wine-run.sh" "$prefix" --stop
SCRIPT
echo "No display: a ${seconds}-second session against 127.0.0.1 under Xvfb."
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$dir/session.sh"
rm -f "$dir/session.sh"
echo "Screenshot of the main window: $shot"
echo "Settings: $dir/ini.ini"
echo "Log files:"
find "$dir/log" -type f | sort | sed 's/^/  /'
