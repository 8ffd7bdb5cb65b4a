#!/usr/bin/env bash
# Builds the program (and the kit and icon synthesizers it is made with, nothing else: the
# tests and benchmarks come with tools/test.sh) and starts it; arguments are passed to the
# program. PULSEWICK_JOBS sets the number of parallel build jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PULSEWICK_JOBS:-$(nproc)}
./tools/setup.sh
cmake -S . -B build -G Ninja -Wno-dev >/dev/null
cmake --build build -j "$jobs" --target pulsewick
exec ./build/pulsewick "$@"
