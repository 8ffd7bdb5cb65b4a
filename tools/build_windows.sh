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

# The programs that run on this machine during the Windows build, from the native build
# folder: one line when there is something to build (about a minute in a fresh clone),
# their output only when the build fails.
host_tools=(kitsynth iconsynth casegen png_check)
build_host_tools() {
  if [ ! -f build/build.ninja ]; then cmake -S . -B build -G Ninja -Wno-dev || return; fi
  cmake --build build -j "$jobs" --target "${host_tools[@]}"
}
if [ -f build/build.ninja ] && ninja -C build -n "${host_tools[@]}" 2>/dev/null | grep -q "no work to do"; then
  :
else
  printf 'build_windows: building the host tools %s in build/, which the Windows build runs ... ' \
    "${host_tools[*]}" >&2
  start=$SECONDS
  if ! out=$(build_host_tools 2>&1); then
    printf 'failed:\n%s\n' "$out" >&2
    exit 1
  fi
  echo "done in $((SECONDS - start)) s" >&2
fi
# Optimised as the native build is, without debug information (which makes mingw's
# compiling and linking much slower and the program ten times larger); pulsewick.exe is
# linked stripped too (src/CMakeLists.txt), as mingw's runtime libraries bring theirs.
# The toolchain is read on the first configure only (later ones would warn that it is
# unused).
toolchain=()
if [ ! -f build-windows/CMakeCache.txt ]; then toolchain=(--toolchain cmake/mingw-w64.cmake); fi
cmake -S . -B build-windows -G Ninja -Wno-dev "${toolchain[@]}" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DPULSEWICK_HOST_TOOLS="$PWD/build" -DPULSEWICK_WINDOWS_DEPS="$deps" >/dev/null
if [ $# -eq 0 ]; then set -- pulsewick; fi
cmake --build build-windows -j "$jobs" --target "$@"
