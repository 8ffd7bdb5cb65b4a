#!/usr/bin/env bash
# The Windows program under Wine with stand-ins for the Windows fonts: Inter under Segoe
# UI's four file names and JetBrains Mono under Consolas' two, in the prefix's Fonts
# folder, so the program reads its faces from the Windows fonts folder (Consolas with its
# lower baseline). The dialog pictures are checked by dialog_shots_check, which measures
# with the same fonts, and the main screen must differ from the picture drawn with the
# toolkit's built-in font. Changes the prefix, so it runs in a prefix of its own
# (PULSEWICK_WINE_SETTINGS_PREFIX, which the other tests do not use); the files go at the
# end.
# Usage: wine_fonts_test.sh PULSEWICK_LAUNCHER DIALOG_SHOTS_CHECK_LAUNCHER BUILT_IN_FONT_MAIN_PNG
set -euo pipefail
program=$1
check=$2
built_in_main=$3
export WINEPREFIX=${PULSEWICK_WINE_SETTINGS_PREFIX:?a Wine prefix that no other test uses}

source "$(dirname "$0")/program_run.sh"
fonts=${WINEPREFIX:?}/drive_c/windows/Fonts
stand_ins=(
  "/usr/share/fonts/opentype/inter/Inter-Regular.otf segoeui.ttf"
  "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf seguisb.ttf"
  "/usr/share/fonts/opentype/inter/Inter-Bold.otf segoeuib.ttf"
  "/usr/share/fonts/opentype/inter/Inter-Black.otf seguibl.ttf"
  "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf consola.ttf"
  "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf consolab.ttf")
remove_fonts() {
  for pair in "${stand_ins[@]}"; do rm -f "$fonts/${pair#* }"; done
}
trap 'remove_fonts; rm -rf "$work"' EXIT
mkdir -p "$fonts"
for pair in "${stand_ins[@]}"; do cp "${pair% *}" "$fonts/${pair#* }"; done

scenes=(welcome settings help about error-no-audio step-pictures section-rename)
fail=0
take_pictures 1366x768 main "${scenes[@]}" || exit 1
"$check" "$work/shots" 1366 768 "${scenes[@]}" || fail=1
if cmp -s "$work/shots/1366x768/main.png" "$built_in_main"; then
  echo "FAIL: the main screen looks as with the built-in font"; fail=1
fi
[ "$fail" -eq 0 ] && echo "stand-in Windows fonts: dialogs measured and drawn alike"
exit $fail
