#!/usr/bin/env bash
# Builds Pulsewick and starts it; arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
cmake -S . -B build -G Ninja -Wno-dev >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/pulsewick ]; then
  echo "The window is not built yet: the song model, files and engine are libraries only."
  exit 0
fi
exec ./build/pulsewick "$@"
