#!/usr/bin/env bash
# The Windows leg: builds the Windows program and the Windows test programs with
# mingw-w64 (tools/build_windows.sh: the libraries from Debian's source packages, cached
# outside the clone) into build-windows/, and runs them under Wine in a fresh Wine prefix:
# the unit, toolkit, window and app tests, the program's self-test and all its pictures at
# 1366x768 with their pixel probes (tests/windows_program_tests.cmake). The kit and icon
# synthesizers and the case table writer run on the host: they are taken from build/.
# PULSEWICK_JOBS sets the number of parallel build jobs and tests (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${PULSEWICK_JOBS:-$(nproc)}
work=$(mktemp -d /tmp/pulsewick-wine-XXXXXX)
# Two prefixes: the tests' own, and a second one for the tests that change a prefix's
# settings (display scaling, the fonts folder), so that those need not run alone. Wine
# boots one prefix, the template; the two are copies of it that share its programs and
# libraries (hard links: 630 MB that no test writes) and have their own copies of every
# other file (the registry, the .ini files), which Wine rewrites.
template=$work/template
prefixes=("$work/prefix" "$work/settings-prefix")
stop_servers() {
  for prefix in "$template" "${prefixes[@]}"; do
    WINEPREFIX=$prefix timeout 20 wineserver -k >/dev/null 2>&1 || true
  done
}
trap 'stop_servers; rm -rf "$work"' EXIT

# No desktop integration, no Mono or Gecko prompts, no debug output, and no game
# controller or USB bus drivers (the program reads no controllers; their polling thread
# would cost processor time for the whole run).
# Wine keeps its Recycle Bin in the freedesktop Trash of XDG_DATA_HOME, here inside the
# run's own folder; the time zone is Central European time, which the local-time test
# expects.
# Wine's Documents folder is the home folder: a scratch one, set before the prefixes are
# made, so that nothing is written into a real home folder.
export WINEPREFIX=${prefixes[0]} PULSEWICK_WINE_SETTINGS_PREFIX=${prefixes[1]}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winebus.sys,wineusb.sys=d"
export XDG_DATA_HOME=$work/data TZ=Europe/Berlin HOME=$work/home
mkdir -p "$XDG_DATA_HOME" "$HOME" "$template"

# One server per prefix for the whole run: a server that quits between two test programs
# can race with the next one's start ("wine client error ... sendmsg"). Wine's own
# background programs (services.exe, winedevice.exe) start with the prefix, with their
# output away from the tests' pipes, on which ctest would otherwise wait until they end.
# The prefixes are made while the programs build, and the tests run, on one display of
# their own: Wine's desktop process, started with the prefix, keeps the display it was
# started on, and every Windows program (also those that open no window) finds one (the
# window tests use their own).
make_prefixes() {
  set -x
  # The template's server ends with its last program and saves the registry first.
  WINEPREFIX=$template timeout 180 wineboot -i
  WINEPREFIX=$template timeout 60 wineserver -w
  for prefix in "${prefixes[@]}"; do
    cp -al "$template" "$prefix"
    (cd "$template" && find . -type f ! -iname '*.dll' ! -iname '*.exe' ! -iname '*.sys' \
       ! -iname '*.drv' ! -iname '*.nls' -exec cp --remove-destination -p --parents -t "$prefix" {} +)
    WINEPREFIX=$prefix wineserver -p
    WINEPREFIX=$prefix timeout 180 wineboot
  done
}
# (xvfb-run is a sh script, which drops exported functions: the function goes as text.)
export template PULSEWICK_WINE_PREFIXES="${prefixes[*]}" PULSEWICK_WINE_WORK=$work
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c "$(declare -f make_prefixes)"'
  set -e
  read -r -a prefixes <<<"$PULSEWICK_WINE_PREFIXES"
  make_prefixes </dev/null >"$PULSEWICK_WINE_WORK/prefixes.log" 2>&1 &
  echo "== Windows cross build (mingw-w64)"
  PULSEWICK_JOBS=$1 ./tools/build_windows.sh all
  wait $! || { echo "test_windows: the Wine prefixes could not be made:" >&2
               tail -n 20 "$PULSEWICK_WINE_WORK/prefixes.log" >&2; exit 1; }
  echo "== Windows tests under Wine"
  ctest --test-dir build-windows --output-on-failure -j "$1" --timeout 120' bash "$jobs"
# Tests that only make sense on Linux say so: list them with their reasons.
echo "== skipped under Wine, with their reasons:"
grep -h -A1 ": Skipped$" build-windows/Testing/Temporary/LastTest.log | grep -v -e "^--$" -e ": Skipped$" \
  | sort | uniq -c || true
