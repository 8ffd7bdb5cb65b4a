# Sourced by the self-test's tests: how one self-test log is judged.
#
# Three checks of the script wait a fixed number of frames, or a time and then a few
# frames, for a moment that the audio clock sets. On a machine too busy to keep the frames
# short they come too late, and then fail with a detail that shows it. Each is named below by
# its log line when late, with the longest frame that its waits allow:
#  - "after one bar the section plays": the Space that starts the count-in (one bar at
#    112 BPM) comes one frame after step "count-in-on", whose check waits 0.8 s and then
#    4 frames, and this one 1.9 s and 4 frames more: it comes at most 2.7 s and 7 frames after
#    the Space, and it wants at most 8 steps (of 15/112 s) played after the count-in: frames
#    of at most (24 * 15/112 s - 2.7 s) / 7. Late, more steps have played: "steps 9" or more.
#  - "click a section while it plays": the tile of section 5 is clicked 54 frames and checked
#    64 frames after the Space that plays section 1 at 112 BPM; the cue still waits while its
#    first bar (16 steps) plays: frames of at most 16 * 15/112 s / 64. Late, the bar has ended
#    and the bridge plays: "cued None sel 5".
#  - "Play song from the last section": the song's last section (one bar at 240 BPM) is
#    checked 112 frames after its Space, and the "song ended" message lasts 3.5 s from the
#    song's end: frames of at most (16 * 15/240 s + 3.5 s) / 112. Late, the song has ended and
#    the message has gone: "playing false sel 0 msg None".
# How long the run's frames were, by the audio clock: the check "Space: the section plays
# and the playhead moves" comes 52 frames after its Space and tells how many steps the
# engine has played by then (m, at 112 BPM, the first at once). The engine renders a step at
# most one buffer before its time (the buffer's length ends the detail of the second check)
# and never before the Space, so those frames lasted at least (m - 1) * 15/112 s less one
# buffer. A late check fails the run only as the machine's when that measure exceeds its
# bound: the measure is taken in the same run, by the same clock, but not by the late check
# itself, which a fault of the program could make late as well. The frame times of the log's
# last line do not serve: they leave out the wait between frames, and their maximum comes
# from the first frames of every run.

# The late lines (extended regular expressions) and the longest frame (seconds) that each
# check's waits allow.
SELFTEST_LATE_LINES=(
  "^FAIL after one bar the section plays: count None playhead Some[(][(]1, [0-9]+, [0-9]+[)][)] steps ([9]|[1-9][0-9]+)$"
  "^FAIL click a section while it plays: it waits for the end of the bar: cued None sel 5$"
  "^FAIL Play song from the last section: the song ends, and the first section is selected: playing false sel 0 msg None$"
)
SELFTEST_LATE_BOUNDS=(
  "$(awk 'BEGIN { printf "%.6f", (24 * 15 / 112 - 2.7) / 7 }')"
  "$(awk 'BEGIN { printf "%.6f", 16 * 15 / 112 / 64 }')"
  "$(awk 'BEGIN { printf "%.6f", (16 * 15 / 240 + 3.5) / 112 }')"
)

# selftest_judge LOG: prints what the log says and returns
#   0  every check of the script passed and the log is whole;
#   1  a check failed that slow frames do not explain, or the log is not whole;
#   2  only named checks failed, each late, and the frames were longer than its waits allow;
#   3  only named checks failed, each late, but the frames were not shown that long.
selftest_judge() {
  local log=$1
  if [ ! -f "$log" ]; then echo "no log $log"; return 1; fi
  local verdict=0
  awk -v late_lines="$(printf '%s\n' "${SELFTEST_LATE_LINES[@]}")" \
      -v late_bounds="$(printf '%s\n' "${SELFTEST_LATE_BOUNDS[@]}")" '
    BEGIN {
      n = split(late_lines, late, "\n"); split(late_bounds, bound, "\n")
    }
    /^(ok   |FAIL )/ { checks++ }
    /^FAIL / {
      failed++
      named = 0
      for (i = 1; i <= n && !named; i++) {
        if ($0 ~ late[i]) { named = 1; late_failed[++lates] = $0; allowed[lates] = bound[i] }
      }
      if (!named) other[++others] = $0
    }
    /^(ok   |FAIL )audio device is open and the kit is loaded: .*, [0-9.]+ ms$/ {
      buffer = $(NF - 1) / 1000
    }
    /^(ok   |FAIL )Space: the section plays and the playhead moves: .*, steps [0-9]+$/ {
      steps = $NF
    }
    { last = $0 }
    END {
      whole = 1
      if (checks != 54) { print checks + 0 " check lines, wanted 54"; whole = 0 }
      if (last != failed + 0 " checks failed") { print "last line: " last; whole = 0 }
      for (i = 1; i <= others; i++) print other[i]
      if (!whole || others) exit 1
      if (!lates) exit 0
      measured = -1
      if (steps > 1 && buffer != "") measured = ((steps - 1) * 15 / 112 - buffer) / 52
      shown = 1
      for (i = 1; i <= lates; i++) {
        print late_failed[i]
        if (measured < 0) {
          print "  (the log does not tell how long the frames lasted)"
          shown = 0
          continue
        }
        printf "  (its waits allow frames of up to %.1f ms; these lasted at least %.1f ms)\n",
          allowed[i] * 1000, measured * 1000
        if (measured <= allowed[i]) shown = 0
      }
      exit shown ? 2 : 3
    }' "$log" || verdict=$?
  if [ -n "$(tail -c 1 "$log")" ]; then
    echo "the log does not end with a line feed"
    verdict=1
  fi
  if ! grep -q '^     CPU time of a frame: ' "$log"; then
    echo "no frame-time line"
    verdict=1
  fi
  return "$verdict"
}
