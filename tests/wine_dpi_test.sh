#!/usr/bin/env bash
# The Windows program under Wine at 120 and 144 dpi (the Wine prefix's LogPixels; 96 is
# wine_shots_all's): in picture mode the window has exactly the wanted size in pixels and one
# pixel per point, whatever the display's scale; the interactive window, grown on its second
# frame to 1024x640 times the display's scale, stays whole on a 1920x1080 screen, centred
# there; on a 1366x768 screen, too small for that size and for the start size of 1366x768
# with the window's frame, it takes the largest size of those proportions that fits, and
# stays whole on the screen, title bar included, from the start.
# Changes the prefix's setting, so it runs in a prefix of its own
# (PULSEWICK_WINE_SETTINGS_PREFIX, which the other tests do not use), and puts 96 dpi back
# at the end. Each run of the program starts only once the prefix's Wine processes of the
# one before have ended: a desktop process still ending with its display may take the next
# run's program down with it.
# Usage: wine_dpi_test.sh PULSEWICK_LAUNCHER PNG_CHECK WINE
set -euo pipefail
program=$1
png_check=$2
wine=$3
export WINEPREFIX=${PULSEWICK_WINE_SETTINGS_PREFIX:?a Wine prefix that no other test uses}
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

source "$(dirname "$0")/program_run.sh"
set_dpi() {
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
# Ends every Wine process of the prefix and waits until its server has gone.
end_wine() {
  timeout 60 "$wineserver" -k >/dev/null 2>&1 || true
  timeout 60 "$wineserver" -w >/dev/null 2>&1 || true
}
trap 'set_dpi 96; end_wine; rm -rf "$work"' EXIT
# The picture runs through run_program end the prefix's Wine processes too, within their
# display's life.
cat > "$work/program-then-end-wine" <<SCRIPT
#!/bin/sh
status=0
"$program" "\$@" || status=\$?
timeout 60 "$wineserver" -k >/dev/null 2>&1
timeout 60 "$wineserver" -w >/dev/null 2>&1
exit \$status
SCRIPT
chmod +x "$work/program-then-end-wine"

# window_geometries NAME SCREEN: starts the interactive program on a screen of SCREEN (WxH)
# and prints the geometry of its window's inner area (Wine's X window, which has no frame
# without a window manager; titled "Pulsewick" until the first frame, then after the song)
# as WxH+X+Y every half second, a line each, until it has the
# proportions of the second frame's size (1024:640, within a pixel) and has kept its size and
# place for one look; for a minute at most. The program and the prefix's Wine processes
# are ended then, while the display lasts.
window_geometries() {
  mkdir -p "$work/data-$1"
  timeout 120 xvfb-run -n "${PULSEWICK_XVFB_FROM:-99}" -a -s "-screen 0 ${2}x24" bash -c '
    "$1" --data "$2" >/dev/null & pid=$!
    previous=
    for _ in $(seq 1 120); do
      sleep 0.5
      now=$(xwininfo -root -tree | sed -n "s/.*Pulsewick\": .*  \([0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*\)  .*/\1/p" | head -n 1)
      [ -n "$now" ] || continue
      echo "$now"
      w=${now%%x*} rest=${now#*x}; h=${rest%%+*}
      d=$((w * 640 - h * 1024))
      [ "$now" = "$previous" ] && [ "${d#-}" -le 1024 ] && break
      previous=$now
    done
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    timeout 60 "$3" -k >/dev/null 2>&1; timeout 60 "$3" -w >/dev/null 2>&1' \
    bash "$program" "$work/data-$1" "$wineserver" || true
}

fail=0
geometry_re='^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$'
for dpi in 120 144; do
  end_wine
  set_dpi "$dpi"
  wanted=$((1024 * dpi / 96))x$((640 * dpi / 96))
  geometry=$(window_geometries "window-$dpi" 1920x1080 | tail -n 1)
  if [[ $geometry =~ $geometry_re && ${geometry%%+*} == "$wanted" ]]; then
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    # Centred across; down, the title bar above the inner area puts it a little lower.
    dx=$((x + w / 2 - 960)) dy=$((y + h / 2 - 540))
    if ((x < 0 || y < 0 || x + w > 1920 || y + h > 1080 || dx < -2 || dx > 2 || dy < -40 || dy > 40)); then
      echo "FAIL: $dpi dpi: the window at $geometry is not whole and centred on the 1920x1080 screen"; fail=1
    fi
  else
    echo "FAIL: $dpi dpi: no window of $wanted: '$geometry'"; fail=1
  fi

  # A small screen: every look finds the inner area whole on the screen (the footer is its
  # bottom row) with room for the title bar above it, and the last the largest size of
  # the second frame's proportions, which leaves less than the frame free.
  looks=$(window_geometries "small-$dpi" 1366x768)
  last=$(tail -n 1 <<<"$looks")
  for look in $looks; do
    if [[ $look =~ $geometry_re ]]; then
      w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
      if ((x < 0 || y < 10 || x + w > 1366 || y + h > 768)); then
        echo "FAIL: $dpi dpi: on a 1366x768 screen the window at $look is not whole on it"; fail=1
      fi
    fi
  done
  if [[ $last =~ $geometry_re ]]; then
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]}
    d=$((w * 640 - h * 1024))
    if ((${d#-} > 1024 || h < 700)); then
      echo "FAIL: $dpi dpi: on a 1366x768 screen the window ends at $last, not the largest of 1024:640 that fits"; fail=1
    fi
  else
    echo "FAIL: $dpi dpi: no window on a 1366x768 screen: '$looks'"; fail=1
  fi
  echo "$dpi dpi, 1366x768 screen: $(tr '\n' ' ' <<<"$looks")"

  shots=$work/shots-$dpi
  program=$work/program-then-end-wine run_program "$dpi" 300 --shots "$shots" --size 1366x768 --only main || { fail=1; continue; }
  line=$(head -n 1 "$shots/shots-1366x768.log")
  if [ "$line" != "window 1366x768 (wanted 1366x768), pixels per point 1" ]; then
    echo "FAIL: $dpi dpi: $line"; fail=1
  fi
  "$png_check" "$shots/1366x768/main.png" 1366 768 >/dev/null || { echo "FAIL: $dpi dpi: main.png"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "120 and 144 dpi: 1366x768 pictures at one pixel per point, the window centred on a 1920x1080 screen and fitted to a 1366x768 one"
exit $fail
