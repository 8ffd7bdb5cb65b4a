#!/usr/bin/env bash
# Runs the real program in picture mode under Xvfb for the scenes that show the transport
# band and the footer, at two window sizes, and checks pixels of each picture at positions
# computed from the layout (transport_probes).
# Usage: shots_transport_test.sh PULSEWICK PNG_CHECK TRANSPORT_PROBES
set -euo pipefail
program=$1
png_check=$2
probes=$3

source "$(dirname "$0")/program_run.sh"

scenes=(main count-in count-in-2-bars playing-section playing-song-verse section-cued
        loading-kit tempo-edit)

fail=0
for size in $sizes; do
  w=${size%x*}
  h=${size#*x}
  take_pictures "$size" "${scenes[@]}" || { fail=1; continue; }
  for scene in "${scenes[@]}"; do
    mapfile -t args < <("$probes" "$scene" "$w" "$h")
    if ! "$png_check" "$work/shots/$size/$scene.png" "$w" "$h" "${args[@]}"; then
      echo "FAIL: $scene at $size"
      fail=1
    fi
  done
done
if [ "$fail" -ne 0 ]; then exit 1; fi
echo "transport and footer pictures: every probe matches"
