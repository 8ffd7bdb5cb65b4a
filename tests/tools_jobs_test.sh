#!/usr/bin/env bash
# The scripts in tools/ that run parallel builds or tests take their number of jobs from
# PULSEWICK_JOBS (every processor when it is not set), and the README names it, so that a
# shared or small machine can ask any of them for fewer.
# Usage: tools_jobs_test.sh PROJECT_FOLDER
set -uo pipefail
cd "$1" || exit 1
fail=0
for script in tools/*.sh; do
  # A parallel build, test run or fuzzing run: cmake --build, ctest -j, xargs -P.
  grep -qE 'cmake --build|ctest .*-j|xargs .*-P' "$script" || continue
  if ! grep -q 'PULSEWICK_JOBS' "$script"; then
    echo "FAIL: $script runs jobs in parallel without reading PULSEWICK_JOBS"
    fail=1
  fi
  # The processor count only as the default of PULSEWICK_JOBS.
  if grep -n 'nproc' "$script" | grep -v 'PULSEWICK_JOBS:-$(nproc)' | grep -q .; then
    echo "FAIL: $script uses the processor count other than as PULSEWICK_JOBS's default:"
    grep -n 'nproc' "$script" | grep -v 'PULSEWICK_JOBS:-$(nproc)'
    fail=1
  fi
done
if ! grep -q 'PULSEWICK_JOBS' README.md; then
  echo "FAIL: the README does not name PULSEWICK_JOBS"
  fail=1
fi
[ $fail -eq 0 ] && echo "every parallel script reads PULSEWICK_JOBS"
exit $fail
