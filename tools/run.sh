#!/usr/bin/env bash
# Builds Pulsewick and starts it; arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
cmake -S . -B build -G Ninja -Wno-dev >/dev/null
cmake --build build -j "$(nproc)"
exec ./build/pulsewick "$@"
