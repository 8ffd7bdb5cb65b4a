#!/usr/bin/env bash
# Builds Pulsewick and runs every test: the plain build, AddressSanitizer with
# UndefinedBehaviorSanitizer, ThreadSanitizer for the engine, a bounded fuzzing
# run of the file readers, the Windows cross build under Wine, and last the plain test
# suite again for the summary. PULSEWICK_JOBS sets the number of parallel build jobs and
# tests (default: every processor), PULSEWICK_FUZZ_SECONDS each fuzzer's time (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh

jobs=${PULSEWICK_JOBS:-$(nproc)}
fuzz_seconds=${PULSEWICK_FUZZ_SECONDS:-20}

# Each stage ends with a line of its wall time and the processor time (user and system)
# of the programs it ran, and the run ends with a table of them, so that a slow run shows
# where its time went. Processor time hardly depends on what else the machine is doing.
children_cpu() {  # user and system seconds of this script's finished child processes
  awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.1f %.1f\n", $14 / tick, $15 / tick }' \
    "/proc/$$/stat"
}
stage_name="" stage_table=""
stage() {  # stage NAME: ends the running stage (if any) and starts the next (if named)
  local now cpu
  now=$EPOCHREALTIME
  cpu=$(children_cpu)
  if [ -n "$stage_name" ]; then
    local line
    line=$(awk -v n="$stage_name" -v w0="$stage_wall" -v w1="$now" -v c0="$stage_cpu" -v c1="$cpu" \
      'BEGIN { split(c0, a, " "); split(c1, b, " "); u = b[1] - a[1]; s = b[2] - a[2]
               printf "%-28s wall %7.1fs  cpu %7.1fs (user %.1f, sys %.1f)", n, w1 - w0, u + s, u, s }')
    echo "-- $line"
    stage_table+="$line"$'\n'
  fi
  stage_name=$1 stage_wall=$now stage_cpu=$cpu
  if [ -n "$stage_name" ]; then echo "== $stage_name"; fi
}

configure() {  # configure DIR [cmake args...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}
# Line tables only (-g1) in every build: full debug information costs about a third of the
# compile time, and crash and sanitizer reports still give file and line. The plain build
# keeps its optimisation.
PLAIN_FLAGS=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
# Sanitizer builds: light optimisation, which compiles much faster. They take the kit and
# icon synthesizers (host programs, never sanitized) from the plain build.
SANITIZER_FLAGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"
                 "-DPULSEWICK_HOST_TOOLS=$PWD/build")

stage "plain build"
# Each test program runs whole, once: a process per test case costs more than the cases.
configure build "${PLAIN_FLAGS[@]}" -DPULSEWICK_TEST_PROGRAMS_WHOLE=ON
cmake --build build -j "$jobs"

stage "ASan+UBSan build"
configure build-asan -DPULSEWICK_SANITIZE=address -DPULSEWICK_BENCH=OFF "${SANITIZER_FLAGS[@]}"
cmake --build build-asan -j "$jobs"
stage "ASan+UBSan tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 | tail -n 3

tsan_targets=$( (ls tests/engine*_test.cpp tests/kitdata*_test.cpp 2>/dev/null || true) | xargs -r -n1 basename | sed 's/\.cpp$//' | tr '\n' ' ')
if [ -n "$tsan_targets" ]; then
  stage "ThreadSanitizer"
  echo "$tsan_targets"
  configure build-tsan -DPULSEWICK_SANITIZE=thread -DPULSEWICK_BENCH=OFF "${SANITIZER_FLAGS[@]}"
  # shellcheck disable=SC2086
  cmake --build build-tsan -j "$jobs" --target $tsan_targets
  # Address-space randomisation off: newer kernels map memory where TSan cannot work.
  for t in $tsan_targets; do
    TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R ./build-tsan/"$t" --gtest_brief=1 | tail -n 2
  done
fi

if ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  stage "fuzz build"
  CC=clang CXX=clang++ configure build-fuzz -DPULSEWICK_SANITIZE=fuzz -DPULSEWICK_BENCH=OFF "${SANITIZER_FLAGS[@]}"
  fuzz_targets=$(ls fuzz/*_fuzz.cpp | xargs -n1 basename | sed 's/\.cpp$//')
  # shellcheck disable=SC2086
  cmake --build build-fuzz -j "$jobs" --target $fuzz_targets
  stage "fuzzing, ${fuzz_seconds}s each"
  fuzz_one() {  # fuzz_one NAME: one fuzzer for fuzz_seconds, its log in build-fuzz/NAME.log
    local name=$1 corpus=build-fuzz/corpus/$1 seeds=fuzz/seeds/${1%_fuzz}
    mkdir -p "$corpus"
    if ./build-fuzz/"$name" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" \
         $( [ -d "$seeds" ] && echo "$seeds" ) 2>build-fuzz/"$name".log; then
      echo "$name: $(grep -o 'Done [0-9]* runs' build-fuzz/"$name".log | tail -n 1), no crash"
    else
      tail -n 40 build-fuzz/"$name".log
      return 1
    fi
  }
  # Each fuzzer keeps one processor busy: they run side by side, as many as there are jobs.
  export -f fuzz_one
  export fuzz_seconds
  # shellcheck disable=SC2086
  printf '%s\n' $fuzz_targets | xargs -P "$jobs" -I NAME bash -c 'fuzz_one NAME'
fi

# The Windows code paths: cross-built with mingw-w64 and tested under Wine.
stage "Windows"
PULSEWICK_JOBS=$jobs ./tools/test_windows.sh

stage "tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
stage ""
printf '== time per stage\n%s' "$stage_table"
