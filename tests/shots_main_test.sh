#!/usr/bin/env bash
# Runs the real program in picture mode under Xvfb and checks what it leaves behind:
# the picture of the main screen, the log, the two example songs and the exit code.
# Usage: shots_main_test.sh PULSEWICK PNG_CHECK
set -euo pipefail
program=$1
png_check=$2

source "$(dirname "$0")/program_run.sh"
data=$work/data-main
shots=$work/shots

# No --size: the default window size.
run_program main 300 --shots "$shots" --only main || exit 1

fail=0
"$png_check" "$shots/1366x768/main.png" 1366 768 || fail=1

log=$shots/shots-1366x768.log
if [ ! -f "$log" ]; then
  echo "FAIL: no log $log"
  exit 1
fi
lines=$(wc -l <"$log")
first=$(head -n 1 "$log")
last=$(tail -n 1 "$log")
if [ "$lines" -ne 3 ]; then echo "FAIL: the log has $lines lines"; fail=1; fi
case "$first" in
  "window 1366x768 (wanted 1366x768), pixels per point 1") ;;
  *) echo "FAIL: window line: $first"; fail=1 ;;
esac
# The start-up figure: the seconds from the process's start to its first frame on screen.
startup=$(sed -n 2p "$log")
if ! [[ "$startup" =~ ^"first frame on screen "[0-9]+(\.[0-9]+)?" s after the start"$ ]]; then
  echo "FAIL: start-up line: $startup"; fail=1
fi
if [ "$last" != "1 pictures" ]; then echo "FAIL: last line: $last"; fail=1; fi
if [ -n "$(tail -c 1 "$log")" ]; then echo "FAIL: the log does not end with a line feed"; fail=1; fi

for song in "Psych shuffle" "Garage stomp"; do
  if [ ! -f "$data/Songs/$song.json" ]; then echo "FAIL: $song was not saved"; fail=1; fi
done
if [ -f "$data/settings.json" ]; then echo "FAIL: picture mode wrote the settings"; fail=1; fi

if [ "$fail" -ne 0 ]; then
  echo "--- log:"; cat "$log"
  exit 1
fi
echo "picture mode: main.png, log and example songs are fine"
