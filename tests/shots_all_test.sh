#!/usr/bin/env bash
# Runs every picture scene of the real program at one window size under Xvfb and checks
# that every picture came, at that size and not blank, and that the log is complete.
# Usage: shots_all_test.sh PULSEWICK PNG_CHECK WIDTH HEIGHT
set -euo pipefail
program=$1
png_check=$2
width=$3
height=$4

source "$(dirname "$0")/program_run.sh"
# PULSEWICK_KEEP_SHOTS: a folder that keeps the pictures for later checks.
shots=${PULSEWICK_KEEP_SHOTS:-$work/shots}
rm -rf "$shots/${width}x${height}" "$shots/shots-${width}x${height}.log"

run_program all 400 --shots "$shots" --size "${width}x${height}" || exit 1

fail=0
names=(count-in count-in-2-bars main playing-section playing-song-verse playing-song-chorus
  playing-song-outro section-cued mute solo edited sound-menu sound-menu-last-row
  section-type-menu section-add-menu sections-max section-rename empty-song crossroads
  crossroads-solo crossroads-fill crossroads-playing crossroads-add-menu welcome song-open
  song-save-as song-save-as-exists delete-confirm unsaved-changes settings
  settings-device-menu help about error-no-audio loading-kit tempo-edit step-pictures
  live-playing-section live-playing-song)
for name in "${names[@]}"; do
  "$png_check" "$shots/${width}x${height}/$name.png" "$width" "$height" >/dev/null ||
    { echo "FAIL: $name.png"; fail=1; }
done
count=$(ls "$shots/${width}x${height}" | wc -l)
if [ "$count" -ne ${#names[@]} ]; then echo "FAIL: $count files, wanted ${#names[@]}"; fail=1; fi

log=$shots/shots-${width}x${height}.log
if [ "$(head -n 1 "$log")" != "window ${width}x${height} (wanted ${width}x${height}), pixels per point 1" ]; then
  echo "FAIL: window line: $(head -n 1 "$log")"; fail=1
fi
for live in live-playing-section live-playing-song; do
  line=$(grep "^$live: " "$log" || true)
  case "$line" in
    *"stream errors 0, playhead Some("*"samples loaded true") ;;
    *) echo "FAIL: $live line: $line"; fail=1 ;;
  esac
done
if [ "$(tail -n 1 "$log")" != "39 pictures" ]; then echo "FAIL: last line $(tail -n 1 "$log")"; fail=1; fi
if grep -q 'did not come' "$log"; then echo "FAIL: a picture did not come"; fail=1; fi

if [ "$fail" -ne 0 ]; then echo "--- log:"; cat "$log"; exit 1; fi
echo "picture mode: 39 pictures at ${width}x${height}, log complete"
