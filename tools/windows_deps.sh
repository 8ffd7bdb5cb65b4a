#!/usr/bin/env bash
# Builds the libraries of the Windows program for x86_64-w64-mingw32, static, from
# Debian's source packages of the versions this machine has installed for Linux (SDL2,
# Dear ImGui, FreeType; stb from Debian's headers), into a prefix with pkg-config files,
# and prints the prefix's path as its last line.
# The prefix is kept in a cache outside the clone, named after the package versions, the
# cross compiler and this recipe, so a fresh clone on the same machine reuses it:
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
recipe=$(cat "$0" "$root"/cmake/windows_deps/* "$root"/cmake/mingw-w64.cmake | sha256sum | cut -c1-10)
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

# One build at a time per cache; a second caller waits and then finds the prefix.
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

step() { echo "windows_deps: $(date +%H:%M:%S) $*" >&2; }
step "building SDL2 $sdl, Dear ImGui $imgui, FreeType $freetype for mingw-w64 into $prefix, once"
step "enabling Debian's source packages"
"$root/tools/setup_windows.sh" >&2
work=$(mktemp -d "$cache/build-XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/prefix
log=$work/build.log

fail() {
  echo "windows_deps: $1 failed; the end of its log:" >&2
  tail -n 40 "$log" >&2
  exit 1
}

# The exact versions whose binaries this machine has; dpkg-source applies Debian's patches.
step "fetching the source packages"
(cd "$work" && apt-get source -qq "libsdl2=$sdl" "imgui=$imgui" "freetype=$freetype") >"$log" 2>&1 \
  || fail "apt-get source"
src_of() { find "$work" -maxdepth 1 -type d -name "$1-*" | head -n 1; }

cross=(-G Ninja -Wno-dev --toolchain "$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
  -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_FIND_ROOT_PATH="/usr/x86_64-w64-mingw32;$stage")
build() {  # build NAME SOURCE [cmake options...]
  local name=$1 src=$2
  shift 2
  step "building $name (log: $log)"
  { cmake -S "$src" -B "$work/build-$name" "${cross[@]}" "$@" &&
    cmake --build "$work/build-$name" -j "$jobs" &&
    cmake --install "$work/build-$name"; } >>"$log" 2>&1 || fail "$name"
}

# SDL2: video with OpenGL, events, audio (WASAPI, DirectSound, WinMM), threads and timers;
# no game controllers, haptics, sensors, power, renderer or Vulkan, which the program
# does not use.
build sdl2 "$(src_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_RENDER=OFF -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
  -DSDL_XINPUT=OFF
# FreeType reads plain TrueType and OpenType files: no compression, PNG or shaping libraries.
build freetype "$(src_of freetype)" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
PKG_CONFIG_LIBDIR=$stage/lib/pkgconfig build imgui "$root/cmake/windows_deps" \
  -DIMGUI_SOURCE="$(src_of imgui)"

# pkg-config files that find the prefix from where they lie, so no absolute path is kept.
for pc in "$stage"/lib/pkgconfig/*.pc; do
  sed -i -e "s|^prefix=.*|prefix=\${pcfiledir}/../..|" -e "s|$stage|\${prefix}|g" "$pc"
done
# The program has its own main (it reads the wide command line itself) and only it is a
# window program: SDL's main replacement and -mwindows stay out of what every user links.
sed -i -e "s/ -Dmain=SDL_main//" -e "s/-lmingw32 -mwindows -lSDL2main //g" "$stage/lib/pkgconfig/sdl2.pc"
rm -rf "$stage/share" "$stage/bin" "$stage/lib/cmake" "$stage/lib/libSDL2main.a"
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
# The build's log stays beside the prefix, for a look at how the libraries were built.
cp "$log" "$prefix.log"
step "done"
echo "$prefix"
