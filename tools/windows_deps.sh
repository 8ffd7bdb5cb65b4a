#!/usr/bin/env bash
# Builds the libraries of the Windows program for x86_64-w64-mingw32, static, from
# Debian's source packages of the versions this machine has installed for Linux (SDL2,
# Dear ImGui, FreeType; stb from Debian's headers), into a prefix with pkg-config files,
# and prints the prefix's path as its last line.
# How they are built is cmake/windows_deps/recipe.sh (with the rest of that folder and the
# toolchain file); this script finds, locks and fills the cache. The prefix is kept in a
# cache outside the clone, named after the package versions, the cross compiler and the
# recipe, so a fresh clone on the same machine reuses it:
# $PULSEWICK_WINDOWS_DEPS_CACHE, else /var/cache/pulsewick-windows-deps when it can be
# written, else $XDG_CACHE_HOME/pulsewick-windows-deps.
# Only a miss touches apt (tools/setup_windows.sh enables the source packages).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${PULSEWICK_JOBS:-$(nproc)}

source_version() {  # the source package version of an installed binary package
  dpkg-query -W -f='${source:Version}' "$1"
}
sdl=$(source_version libsdl2-dev)
imgui=$(source_version libimgui-dev)
freetype=$(source_version libfreetype-dev)
stb=$(source_version libstb-dev)
mingw=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
# Only what shapes the libraries: this script's messages and cache handling may change
# without building them again.
recipe=$(cat "$root"/cmake/windows_deps/* "$root"/cmake/mingw-w64.cmake | sha256sum | cut -c1-10)
key=$(printf 'sdl2-%s_imgui-%s_freetype-%s_stb-%s_mingw-%s_%s' "$sdl" "$imgui" "$freetype" "$stb" "$mingw" "$recipe" \
  | tr -c 'A-Za-z0-9._+\n-' '_')

cache=${PULSEWICK_WINDOWS_DEPS_CACHE:-}
if [ -z "$cache" ]; then
  if mkdir -p /var/cache/pulsewick-windows-deps 2>/dev/null && [ -w /var/cache/pulsewick-windows-deps ]; then
    cache=/var/cache/pulsewick-windows-deps
  else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/pulsewick-windows-deps
  fi
fi
mkdir -p "$cache"
prefix=$cache/$key

step() { echo "windows_deps: $(date +%H:%M:%S) $*" >&2; }
# A finished prefix is only ever moved into place whole: a hit needs no lock.
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# One build at a time per cache; a second caller waits, then finds the prefix (or builds
# its own, when the other run built another recipe's). The holder writes its log's path
# into the lock file for the callers that wait.
exec 9>>"$cache/.lock"
if ! flock -n 9; then
  other=$(cat "$cache/.lock" 2>/dev/null || true)
  step "waiting for $cache/.lock: another run is building Windows libraries${other:+ (log: $other)}"
  flock 9
  step "the other run has finished"
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
# The build's log stays beside the prefix, also when the build fails.
log=$prefix.log
: >"$log"
echo "$log" >"$cache/.lock"
work=$(mktemp -d "$cache/build-XXXXXX")
trap 'rm -rf "$work"; : >"$cache/.lock"' EXIT
stage=$work/prefix

step "building SDL2 $sdl, Dear ImGui $imgui, FreeType $freetype for mingw-w64 into $prefix, once"
step "enabling Debian's source packages"
"$root/tools/setup_windows.sh" >&2

fail() {
  echo "windows_deps: $1 failed; the end of its log ($log):" >&2
  tail -n 40 "$log" >&2
  exit 1
}

# shellcheck source=cmake/windows_deps/recipe.sh
. "$root/cmake/windows_deps/recipe.sh"

touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
step "done"
echo "$prefix"
