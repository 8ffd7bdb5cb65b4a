#!/usr/bin/env bash
# Takes the pictures of the section band's scenes at two window sizes under Xvfb and
# samples them where the layout puts the tiles (section_shots_check).
# Usage: shots_sections_test.sh PULSEWICK SECTION_SHOTS_CHECK
set -euo pipefail
program=$1
check=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

scenes=(main section-cued sections-max empty-song crossroads crossroads-solo crossroads-fill
        crossroads-playing playing-song-verse playing-song-chorus playing-song-outro)
only=$(IFS=,; echo "${scenes[*]}")

fail=0
for size in 1366x768 1024x640; do
  data=$work/data-$size
  mkdir -p "$data"
  status=0
  timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$program" --data "$data" --shots "$work/shots" --size "$size" --only "$only" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: the program exited with $status at $size"
    fail=1
    continue
  fi
  "$check" "$work/shots" "${size%x*}" "${size#*x}" "${scenes[@]}" || fail=1
done
exit $fail
