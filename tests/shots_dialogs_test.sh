#!/usr/bin/env bash
# Takes the pictures of the dialog scenes at two window sizes under Xvfb and samples them
# where the dialog geometry puts the overlay, the window, its buttons and parts of the
# bodies (dialog_shots_check).
# Usage: shots_dialogs_test.sh PULSEWICK DIALOG_SHOTS_CHECK
set -euo pipefail
program=$1
check=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

scenes=(welcome settings help about error-no-audio step-pictures section-rename)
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
