#!/usr/bin/env bash
# Runs the real program in picture mode under Xvfb for the dialog scenes at 1366x768 and
# checks pixels where the dialog geometry puts them: the dim overlay over the main screen,
# the window's fill, its buttons and parts of the bodies.
# At 1366x768 the scale is 1: a window of design width W0 and body height B has its left
# edge at round((1366 - W0) / 2), its top at round((768 - H) / 2) with H = 45 + B + 66,
# and its buttons u(32) high, u(16) above its bottom edge, u(20) in from its sides.
# Usage: shots_dialogs_test.sh PULSEWICK PNG_CHECK
set -euo pipefail
program=$1
png_check=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
export SDL_AUDIODRIVER=dummy

scenes=welcome,settings,help,about,error-no-audio,step-pictures,section-rename
status=0
timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24" \
  "$program" --data "$work/data" --shots "$work/shots" --only "$scenes" || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: the program exited with $status"
  exit 1
fi

dir=$work/shots/1366x768
overlay="5,400,#161618,3"  # the panel's #2a2a2e under (7, 7, 8, 168) premultiplied
window=2b2c31
amber=e9a93b
plain=38383e
fail=0
check() {
  local name=$1
  shift
  "$png_check" "$dir/$name.png" 1366 768 "$overlay" "$@" || fail=1
}

# About: B = 36 + 10 + 38 + 10 + 95 = 189, so H = 300, window (423, 234)-(943, 534).
check about "433,500,#$window" "815,490,#$amber" "935,490,#$window"
# Help: B = 340 (the KEYS column), H = 451, window (303, 159)-(1063, 610); "Demo song"
# stands at the left, "Close" at the right; the first key cap of MOUSE at (323, 224).
check help "310,300,#$window" "330,566,#$plain" "935,566,#$amber" "326,240,#08080b,3"
# Step pictures: B = 15 + 9 x 50 + 45 = 510, H = 621, window (413, 74)-(953, 695); the
# four cells of the kick row from x = 539, 633, 727, 821 at y = 134.
check step-pictures "420,384,#$window" "825,660,#$amber" \
  "543,139,#1b1b1e" "637,139,#2b2516" "731,175,#3d3117" "825,139,#5a4a25"
# Rename section: B = 32 + 10 + 18 = 60, H = 171, window (463, 299)-(903, 470); the
# focused field from (603, 344) to (883, 376) framed in amber; Cancel and Rename.
check section-rename "470,384,#$window" "603,360,#$amber,12" "870,368,#08080b,3" \
  "650,430,#$plain" "775,430,#$amber"
# The others: the window spans the middle row of the picture.
check welcome "410,384,#$window"
check settings "400,384,#$window"
check error-no-audio "430,384,#$window"

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "dialog pictures: overlay, windows, buttons and bodies where the geometry puts them"
