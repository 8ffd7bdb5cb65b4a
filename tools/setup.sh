#!/usr/bin/env bash
# Installs every Debian package Pulsewick needs to build, run and test.
# Idempotent: when everything is present it prints nothing and installs nothing.
set -euo pipefail

PACKAGES=(
  # toolchain and test tools
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries
  libsdl2-dev libx11-dev libimgui-dev libfreetype-dev libfontconfig-dev libgl-dev
  nlohmann-json3-dev libstb-dev libboost-dev
  # benchmark comparison only
  libsoxr-dev
  # the Unicode Character Database, from which tools/casegen writes the case tables
  unicode-data
  # fonts and headless display for the window tests
  fonts-inter fonts-jetbrains-mono fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
  # a private sound server for the dropout test
  pulseaudio pulseaudio-utils
  # the Windows leg (tools/test_windows.sh): cross compiler, Wine, GoogleTest's sources
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 googletest
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
