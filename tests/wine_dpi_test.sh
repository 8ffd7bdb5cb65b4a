#!/usr/bin/env bash
# The Windows program under Wine at 120 and 144 dpi (the Wine prefix's LogPixels; 96 is
# wine_shots_all's): in picture mode the window has exactly the wanted size in pixels and one pixel per point,
# whatever the display's scale. Changes the prefix's setting, so it runs in a prefix of
# its own (PULSEWICK_WINE_SETTINGS_PREFIX, which the other tests do not use), and puts
# 96 dpi back at the end.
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

fail=0
for dpi in 120 144; do
  set_dpi "$dpi"
  shots=$work/shots-$dpi
  run_program "$dpi" 300 --shots "$shots" --size 1366x768 --only main || { fail=1; continue; }
  line=$(head -n 1 "$shots/shots-1366x768.log")
  if [ "$line" != "window 1366x768 (wanted 1366x768), pixels per point 1" ]; then
    echo "FAIL: $dpi dpi: $line"; fail=1
  fi
  "$png_check" "$shots/1366x768/main.png" 1366 768 >/dev/null || { echo "FAIL: $dpi dpi: main.png"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "120 and 144 dpi: 1366x768 pictures at one pixel per point"
exit $fail
