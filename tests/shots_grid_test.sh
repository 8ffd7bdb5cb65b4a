#!/usr/bin/env bash
# Runs the picture scenes that show the track grid under Xvfb, at 1366x768 (the live ones
# too) and at 1024x640, and checks the grid in each picture at the places the layout
# computes (grid_picture_check).
# Usage: shots_grid_test.sh PULSEWICK GRID_PICTURE_CHECK
set -euo pipefail
program=$1
check=$2

source "$(dirname "$0")/program_run.sh"

fixed=(main mute solo edited count-in count-in-2-bars playing-section playing-song-verse
  playing-song-chorus playing-song-outro crossroads crossroads-solo crossroads-fill
  crossroads-playing)
live=(live-playing-section live-playing-song)

fail=0
run() {
  local size=$1
  shift
  take_pictures "$size" "$@" || { fail=1; return; }
  "$check" "$work/shots/$size" "${size%x*}" "${size#*x}" "$work/shots/shots-$size.log" "$@" ||
    fail=1
}

for size in $sizes; do
  if [ "$size" = 1366x768 ]; then run "$size" "${fixed[@]}" "${live[@]}"; else run "$size" "${fixed[@]}"; fi
done
exit $fail
