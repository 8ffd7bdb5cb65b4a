#!/usr/bin/env bash
# The Windows leg: cross-builds the SDL- and toolkit-free layers with mingw-w64
# (cmake/mingw-w64.cmake) into build-windows/, compiles the program's icon and version
# resources, and runs the tests under Wine in a fresh Wine prefix. Installs nothing:
# tools/setup.sh installs the cross compiler, Wine and the googletest sources.
# The kit and icon synthesizers and the case table writer run on the host: they are taken
# from build/ (built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${PULSEWICK_JOBS:-$(nproc)}
work=$(mktemp -d /tmp/pulsewick-wine-XXXXXX)
trap 'WINEPREFIX=$work/prefix timeout 20 wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

echo "== Windows cross build (mingw-w64)"
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -Wno-dev >/dev/null
fi
cmake --build build -j "$jobs" --target kitsynth iconsynth casegen >/dev/null
cmake -S . -B build-windows -G Ninja -Wno-dev --no-warn-unused-cli --toolchain cmake/mingw-w64.cmake \
  -DPULSEWICK_HOST_TOOLS="$PWD/build" >/dev/null
cmake --build build-windows -j "$jobs"

echo "== Windows tests under Wine"
# A fresh prefix, no desktop integration, no Mono or Gecko prompts, no debug output.
# Wine keeps its Recycle Bin in the freedesktop Trash of XDG_DATA_HOME, here inside the
# run's own folder; the time zone is Central European time, which the local-time test
# expects.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_DATA_HOME=$work/data TZ=Europe/Berlin
mkdir -p "$XDG_DATA_HOME" "$WINEPREFIX"
# One server for the whole run: a server that quits between two test programs can race
# with the next one's start ("wine client error ... sendmsg"). Wine's own background
# programs (services.exe, winedevice.exe) start with the prefix, here, with their output
# away from the tests' pipes, on which ctest would otherwise wait until they end.
wineserver -p
timeout 180 wineboot -i </dev/null >/dev/null 2>&1
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 120
# Tests that only make sense on Linux say so: list them with their reasons.
echo "== skipped under Wine, with their reasons:"
grep -h -A1 ": Skipped$" build-windows/Testing/Temporary/LastTest.log | grep -v -e "^--$" -e ": Skipped$" \
  | sort | uniq -c || true
