#!/usr/bin/env bash
# Runs the real program in picture mode under Xvfb for the scenes that show the transport
# band and the footer, at two window sizes, and checks pixels of each picture at positions
# computed from the layout (transport_probes).
# Usage: shots_transport_test.sh PULSEWICK PNG_CHECK TRANSPORT_PROBES
set -euo pipefail
program=$1
png_check=$2
probes=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

scenes=(main count-in count-in-2-bars playing-section playing-song-verse section-cued
        loading-kit tempo-edit)
only=$(IFS=,; echo "${scenes[*]}")

fail=0
for size in 1366x768 1024x640; do
  w=${size%x*}
  h=${size#*x}
  mkdir -p "$work/data-$size"
  status=0
  timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$program" --data "$work/data-$size" --shots "$work/shots" --only "$only" --size "$size" \
    || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: the program exited with $status at $size"
    fail=1
    continue
  fi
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
