#!/usr/bin/env bash
# Builds the Windows program, build-windows/pulsewick.exe (one file, no DLLs besides
# Windows' own): the libraries come from
# tools/windows_deps.sh (built once from Debian's source packages, then cached), the kit
# and icon synthesizers and the case table writer from the native build in build/ (built
# here when missing).
# Arguments are build targets (default: pulsewick; `all` adds the Windows test programs and
# the picture checkers, as tools/test_windows.sh asks). PULSEWICK_JOBS sets the number of
# parallel build jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PULSEWICK_JOBS:-$(nproc)}

./tools/setup.sh
deps=$(./tools/windows_deps.sh | tail -n 1)

if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -Wno-dev >/dev/null
fi
cmake --build build -j "$jobs" --target kitsynth iconsynth casegen png_check >/dev/null
# Optimised as the native build is, without debug information (which makes mingw's
# compiling and linking much slower and the program ten times larger).
cmake -S . -B build-windows -G Ninja -Wno-dev --toolchain cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DPULSEWICK_HOST_TOOLS="$PWD/build" -DPULSEWICK_WINDOWS_DEPS="$deps" >/dev/null
if [ $# -eq 0 ]; then set -- pulsewick; fi
cmake --build build-windows -j "$jobs" --target "$@"
