#!/bin/sh
# Takes the metainfo screenshots with the program's own screenshot mode, all
# in one private X server: sample data, light theme, English, no session bus,
# no sound.
#   take_screenshots.sh <fernlark binary> <output dir>
set -eu
binary=$1
out=$2
mkdir -p "$out/data"
export FERNLARK_DEMO=1 FERNLARK_THEME=light FERNLARK_DATA_DIR="$out/data" \
       LANGUAGE=en LANG=C.UTF-8 LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy \
       DBUS_SESSION_BUS_ADDRESS="unix:path=$out/no-bus"
unset WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  set -e
  FERNLARK_TAB=timer FERNLARK_SCREENSHOT="$2/timer.png" "$1"
  FERNLARK_TAB=stats FERNLARK_SCREENSHOT="$2/statistics.png" "$1"
  FERNLARK_TAB=settings FERNLARK_SCREENSHOT="$2/settings.png" "$1"
  for shot in timer statistics settings; do test -s "$2/$shot.png"; done
' take_screenshots "$binary" "$out"
