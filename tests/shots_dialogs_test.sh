#!/usr/bin/env bash
# Takes the pictures of the dialog scenes at two window sizes under Xvfb and samples them
# where the dialog geometry puts the overlay, the window, its buttons and parts of the
# bodies (dialog_shots_check).
# Usage: shots_dialogs_test.sh PULSEWICK DIALOG_SHOTS_CHECK
set -euo pipefail
program=$1
check=$2

source "$(dirname "$0")/program_run.sh"

scenes=(welcome settings settings-device-menu help about error-no-audio step-pictures section-rename)

fail=0
for size in $sizes; do
  take_pictures "$size" "${scenes[@]}" || { fail=1; continue; }
  "$check" "$work/shots" "${size%x*}" "${size#*x}" "${scenes[@]}" || fail=1
done
exit $fail
