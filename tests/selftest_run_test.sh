#!/usr/bin/env bash
# Runs the real program's self-test under Xvfb with a fresh data folder and dummy audio, and
# passes only when its log holds every check of the script, each passed, and ends with
# "0 checks failed". The exit code alone says nothing: the program ends with 0 either way.
# Usage: selftest_run_test.sh PULSEWICK
set -euo pipefail
program=$1

source "$(dirname "$0")/program_run.sh"
log=$work/selftest.log
data=$work/data-selftest

run_program selftest 300 --selftest "$log" || exit 1
if [ ! -f "$log" ]; then echo "FAIL: no log $log"; exit 1; fi

fail=0
checks=$(grep -c -E '^(ok   |FAIL )' "$log" || true)
failed=$(grep -c '^FAIL ' "$log" || true)
last=$(tail -n 1 "$log")
if [ "$checks" -ne 54 ]; then echo "FAIL: $checks check lines, wanted 54"; fail=1; fi
if [ "$last" != "$failed checks failed" ]; then echo "FAIL: last line: $last"; fail=1; fi

if [ "$failed" -ne 0 ]; then echo "FAIL: $failed checks failed"; fail=1; fi
if [ -n "$(tail -c 1 "$log")" ]; then echo "FAIL: the log does not end with a line feed"; fail=1; fi
if ! grep -q '^     CPU time of a frame: ' "$log"; then echo "FAIL: no frame-time line"; fail=1; fi
if [ -f "$data/settings.json" ]; then echo "FAIL: the self-test wrote the settings"; fail=1; fi
if [ ! -f "$data/Songs/Self test.json" ]; then echo "FAIL: the saved song is missing"; fail=1; fi

if [ "$fail" -ne 0 ]; then
  echo "--- log:"; cat "$log"
  exit 1
fi
grep '^     ' "$log"
echo "self-test: 54 checks run, the log is complete"
