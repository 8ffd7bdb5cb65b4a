#!/usr/bin/env bash
# Builds Pulsewick and runs every test: the plain build, AddressSanitizer with
# UndefinedBehaviorSanitizer, ThreadSanitizer for the engine, a bounded fuzzing
# run of the file readers, the Windows cross build under Wine, and last the plain test
# suite again for the summary.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh

jobs=$(nproc)
fuzz_seconds=${PULSEWICK_FUZZ_SECONDS:-20}

configure() {  # configure DIR [cmake args...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}
# Sanitizer builds: light optimisation and line tables only, which compiles much faster
# and still gives sanitizer reports with file and line.
SANITIZER_FLAGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")

echo "== plain build"
configure build
cmake --build build -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure build-asan -DPULSEWICK_SANITIZE=address -DPULSEWICK_BENCH=OFF "${SANITIZER_FLAGS[@]}"
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 | tail -n 3

tsan_targets=$( (ls tests/engine*_test.cpp tests/kitdata*_test.cpp 2>/dev/null || true) | xargs -r -n1 basename | sed 's/\.cpp$//' | tr '\n' ' ')
if [ -n "$tsan_targets" ]; then
  echo "== ThreadSanitizer: $tsan_targets"
  configure build-tsan -DPULSEWICK_SANITIZE=thread -DPULSEWICK_BENCH=OFF "${SANITIZER_FLAGS[@]}"
  # shellcheck disable=SC2086
  cmake --build build-tsan -j "$jobs" --target $tsan_targets
  # Address-space randomisation off: newer kernels map memory where TSan cannot work.
  for t in $tsan_targets; do
    TSAN_OPTIONS=halt_on_error=1 setarch "$(uname -m)" -R ./build-tsan/"$t" --gtest_brief=1 | tail -n 2
  done
fi

if ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  echo "== fuzzing the file readers, ${fuzz_seconds}s each"
  CC=clang CXX=clang++ configure build-fuzz -DPULSEWICK_SANITIZE=fuzz -DPULSEWICK_BENCH=OFF "${SANITIZER_FLAGS[@]}"
  fuzz_targets=$(ls fuzz/*_fuzz.cpp | xargs -n1 basename | sed 's/\.cpp$//')
  # shellcheck disable=SC2086
  cmake --build build-fuzz -j "$jobs" --target $fuzz_targets
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=fuzz/seeds/${name%_fuzz}
    ./build-fuzz/"$name" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" \
      $( [ -d "$seeds" ] && echo "$seeds" ) 2>build-fuzz/"$name".log \
      || { tail -n 40 build-fuzz/"$name".log; exit 1; }
    echo "$name: $(grep -o 'Done [0-9]* runs' build-fuzz/"$name".log | tail -n 1), no crash"
  done
fi

# The Windows code paths: cross-built with mingw-w64 and tested under Wine.
./tools/test_windows.sh

echo "== tests"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
