#!/usr/bin/env bash
# Starts Fernlark. Without a display it shows the program anyway: the sample
# data in a private Xvfb, captured to a picture whose path is printed.
set -euo pipefail
binary=$1

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$binary"
fi

echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): running Fernlark in a private Xvfb."
shot=${FERNLARK_SCREENSHOT:-$(mktemp -d)/fernlark.png}
FERNLARK_DEMO=1 FERNLARK_SCREENSHOT="$shot" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$binary"
if [ -f "$shot" ]; then
  echo "Screenshot of the timer page with sample data: $shot"
else
  echo "Fernlark ran in Xvfb but wrote no screenshot." >&2
  exit 1
fi
