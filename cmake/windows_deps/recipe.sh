# How tools/windows_deps.sh builds the libraries of the Windows program into $stage, from
# the source packages of the versions $sdl, $imgui and $freetype, in the scratch folder
# $work, with the compiler output in $log. Sourced by it: step, fail and $jobs are its own.
# The cache key holds a hash of this folder, so any change here builds the libraries anew;
# how the build is reported and cached lives in tools/windows_deps.sh, which is not hashed.

# The exact versions whose binaries this machine has; dpkg-source applies Debian's patches.
step "fetching the source packages"
(cd "$work" && apt-get source -qq "libsdl2=$sdl" "imgui=$imgui" "freetype=$freetype") >>"$log" 2>&1 \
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
