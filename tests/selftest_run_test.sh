#!/usr/bin/env bash
# Runs the real program's self-test under Xvfb with a fresh data folder and dummy audio, and
# passes only when its log holds every check of the script, each passed, and ends with
# "0 checks failed". The exit code alone says nothing: the program ends with 0 either way.
#
# Some checks come late when the machine makes the frames slow (selftest_judge.sh names them
# and gives the rule). When they are the only checks that failed, the self-test runs once
# more in a fresh data folder. When they fail again and that log shows frames longer than
# the script's waits assume, the test is skipped (exit 77) with that reason; when it shows
# no such frames, the test fails. Any other failed check fails the test at once.
# Usage: selftest_run_test.sh PULSEWICK
set -euo pipefail
program=$1
here=$(dirname "$0")

source "$here/program_run.sh"
source "$here/selftest_judge.sh"

# run_selftest N: the self-test's run N; sets "log" and "verdict" (selftest_judge's, or 1
# when the data folder is not as the run should leave it) and prints the judgement.
run_selftest() {
  local name=selftest-$1
  log=$work/$name.log
  local data=$work/data-$name
  run_program "$name" 300 --selftest "$log" || exit 1
  verdict=0
  selftest_judge "$log" || verdict=$?
  if [ -f "$data/settings.json" ]; then echo "the self-test wrote the settings"; verdict=1; fi
  if [ ! -f "$data/Songs/Self test.json" ]; then echo "the saved song is missing"; verdict=1; fi
}

fail() {
  echo "FAIL: $1"
  echo "--- log:"
  cat "$log"
  exit 1
}

run_selftest 1
if [ "$verdict" -eq 1 ]; then fail "the self-test failed"; fi
if [ "$verdict" -ne 0 ]; then
  echo "The checks above came late, as they do when frames are slow: the self-test runs again."
  run_selftest 2
  case $verdict in
    0) echo "The second run passed every check." ;;
    1) fail "the self-test's second run failed" ;;
    2)
      echo "SKIP: the checks above came late twice, with frames longer than the script's waits assume"
      exit 77
      ;;
    *) fail "the checks above came late twice, yet the frames were no longer than the waits assume" ;;
  esac
fi
grep '^     ' "$log"
echo "self-test: 54 checks run, the log is complete"
