#!/usr/bin/env bash
# The Windows program under Wine at 120 and 144 dpi (the Wine prefix's LogPixels; 96 is
# wine_shots_all's): in picture mode the window has exactly the wanted size in pixels and one pixel per point,
# whatever the display's scale; the interactive window, grown on its second frame to
# 1024x640 times the display's scale, stays whole on a 1920x1080 screen, centred there.
# Changes the prefix's setting, so it runs in a prefix of its own
# (PULSEWICK_WINE_SETTINGS_PREFIX, which the other tests do not use), and puts 96 dpi back
# at the end.
# Usage: wine_dpi_test.sh PULSEWICK_LAUNCHER PNG_CHECK WINE
set -euo pipefail
program=$1
png_check=$2
wine=$3
export WINEPREFIX=${PULSEWICK_WINE_SETTINGS_PREFIX:?a Wine prefix that no other test uses}

source "$(dirname "$0")/program_run.sh"
set_dpi() {
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
trap 'set_dpi 96; rm -rf "$work"' EXIT

# settled_window NAME SIZE: starts the interactive program on a 1920x1080 screen and prints
# its window's inner area as WxH+X+Y (Wine's X window, which has no frame without a window
# manager) once it has the size SIZE and keeps its place; what it had after a minute
# otherwise. The program is ended then.
settled_window() {
  mkdir -p "$work/data-$1"
  timeout 120 xvfb-run -n "${PULSEWICK_XVFB_FROM:-99}" -a -s "-screen 0 1920x1080x24" bash -c '
    "$1" --data "$2" >/dev/null & pid=$!
    geometry=
    for _ in $(seq 1 120); do
      sleep 0.5
      now=$(xwininfo -root -tree | sed -n "s/.* - Pulsewick\": .*  \([0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*\)  .*/\1/p" | head -n 1)
      [ "${now%%+*}" = "$3" ] && [ "$now" = "$geometry" ] && break
      geometry=$now
    done
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    echo "$geometry"' bash "$program" "$work/data-$1" "$2" || true
}

fail=0
for dpi in 120 144; do
  set_dpi "$dpi"
  wanted=$((1024 * dpi / 96))x$((640 * dpi / 96))
  geometry=$(settled_window "window-$dpi" "$wanted")
  if [[ $geometry =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ && ${geometry%%+*} == "$wanted" ]]; then
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    # Centred across; down, the title bar above the inner area puts it a little lower.
    dx=$((x + w / 2 - 960)) dy=$((y + h / 2 - 540))
    if ((x < 0 || y < 0 || x + w > 1920 || y + h > 1080 || dx < -2 || dx > 2 || dy < -40 || dy > 40)); then
      echo "FAIL: $dpi dpi: the window at $geometry is not whole and centred on the 1920x1080 screen"; fail=1
    fi
  else
    echo "FAIL: $dpi dpi: no window of $wanted: '$geometry'"; fail=1
  fi
  shots=$work/shots-$dpi
  run_program "$dpi" 300 --shots "$shots" --size 1366x768 --only main || { fail=1; continue; }
  line=$(head -n 1 "$shots/shots-1366x768.log")
  if [ "$line" != "window 1366x768 (wanted 1366x768), pixels per point 1" ]; then
    echo "FAIL: $dpi dpi: $line"; fail=1
  fi
  "$png_check" "$shots/1366x768/main.png" 1366 768 >/dev/null || { echo "FAIL: $dpi dpi: main.png"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "120 and 144 dpi: 1366x768 pictures at one pixel per point, the window centred on the screen"
exit $fail
