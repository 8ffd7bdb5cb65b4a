#!/usr/bin/env bash
# Takes the pictures of the section band's scenes at two window sizes under Xvfb and
# samples them where the layout puts the tiles (section_shots_check).
# Usage: shots_sections_test.sh PULSEWICK SECTION_SHOTS_CHECK
set -euo pipefail
program=$1
check=$2

source "$(dirname "$0")/program_run.sh"

scenes=(main section-cued sections-max empty-song crossroads crossroads-solo crossroads-fill
        crossroads-playing playing-song-verse playing-song-chorus playing-song-outro)

fail=0
for size in $sizes; do
  take_pictures "$size" "${scenes[@]}" || { fail=1; continue; }
  "$check" "$work/shots" "${size%x*}" "${size#*x}" "${scenes[@]}" || fail=1
done
exit $fail
