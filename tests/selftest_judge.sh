# shellcheck shell=bash
# Sourced by the self-test's tests: how one self-test log is judged.
#
# Some checks of the script wait a number of frames, or a time and then a few frames, for a
# moment that the audio clock sets, counted from a Space that the script presses (one step
# is 15/112 s at the demo song's 112 BPM, a bar 16 steps; the frames and times are the
# queued input, waits and pauses of the rows of SELFTEST_SCRIPT from "count-in-on" on):
#  - "Space with count-in" comes at most 0.8 s and 3 frames after its Space, and wants the
#    one-bar count-in still running; "the count-in runs again" likewise 0.7 s and 3 frames.
#    "Space in the count-in cancels it" needs that Space to come within the count-in, one
#    frame after the check before.
#  - "after one bar the section plays" comes at most 2.7 s and 7 frames after its Space, and
#    wants at most 8 steps played after the count-in: 24 steps after the Space.
#  - "click a section while it plays" is clicked 54 frames and checked 64 frames after its
#    Space, and wants the first bar still playing.
#  - "Play song from the last section" is checked 112 frames after its Space, and wants the
#    last section's one bar (at 240 BPM: 1 s) over and the "song ended" message, which lasts
#    3.5 s, still shown.
# So the script's waits assume frames of at most one bar in 64 frames, 16 * 15/112 s / 64 =
# 33.5 ms, set by the section click; at that pace each of these comes in time (the window
# draws at most 60 frames a second, twice as fast). A slower run fails them with a detail
# that shows the check came late, as named below: the long waits when the frames are slow
# on average, the short ones when a single frame takes long.
#
# How long the run's frames were, by the audio clock: "Space: the section plays and the
# playhead moves" comes 52 frames after its Space and tells how many steps the engine has
# played by then (m, the first at once). The engine renders a step at most one buffer before
# its time (the buffer's length ends the detail of "audio device is open") and never before
# the Space, so those frames lasted at least (m - 1) * 15/112 s less one buffer, on
# average. That check is none of the named ones, and what else makes a named check fail
# leaves this measure as it is, but for a wrong tempo, which the engine's own tests hold.
# The frame times of the log's last line do not serve: they leave out the wait between
# frames, and their maximum comes from the first frames of every run.

# The failed checks that a slow run explains, as their log lines read when they came late
# (extended regular expressions).
SELFTEST_LATE_LINES=(
  "^FAIL Space with count-in: clicks play, Stop shows, the playhead does not move: count None playhead Some[(][(]1, [0-9]+, [0-9]+[)][)] steps [1-9][0-9]*$"
  "^FAIL after one bar the section plays: count None playhead Some[(][(]1, [0-9]+, [0-9]+[)][)] steps ([9]|[1-9][0-9]+)$"
  "^FAIL the count-in runs again: None$"
  # steps played before the cancelling Space: more than before it (checked below)
  "^FAIL Space in the count-in cancels it: no step plays: steps [0-9]+, before [0-9]+$"
  "^FAIL click a section while it plays: it waits for the end of the bar: cued None sel 5$"
  "^FAIL Play song from the last section: the song ends, and the first section is selected: playing false sel 0 msg None$"
)
# The longest frame, in seconds, that the script's waits assume.
SELFTEST_FRAME_BOUND=$(awk 'BEGIN { printf "%.6f", 16 * 15 / 112 / 64 }')

# selftest_judge LOG: prints what the log says and returns
#   0  every check of the script passed and the log is whole;
#   1  a check failed that a slow run does not explain, or the log is not whole;
#   2  only named checks failed, each late, and the frames were longer than the waits assume;
#   3  only named checks failed, each late, but the frames were not shown that long.
selftest_judge() {
  local log=$1
  if [ ! -f "$log" ]; then echo "no log $log"; return 1; fi
  local verdict=0
  awk -v late_lines="$(printf '%s\n' "${SELFTEST_LATE_LINES[@]}")" \
      -v bound="$SELFTEST_FRAME_BOUND" '
    BEGIN { n = split(late_lines, late, "\n") }
    /^(ok   |FAIL )/ { checks++ }
    /^FAIL / {
      failed++
      named = 0
      for (i = 1; i <= n; i++) if ($0 ~ late[i]) named = 1
      if (named && index($0, "cancels it") && $(NF - 2) + 0 <= $NF + 0) named = 0
      if (named) late_failed[++lates] = $0; else other[++others] = $0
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
      for (i = 1; i <= lates; i++) print late_failed[i]
      if (steps <= 1 || buffer == "") {
        print "  (late; the log does not tell how long the frames lasted)"
        exit 3
      }
      measured = ((steps - 1) * 15 / 112 - buffer) / 52
      printf "  (late; the waits assume frames of up to %.1f ms, these lasted at least %.1f ms)\n",
        bound * 1000, measured * 1000
      exit measured > bound ? 2 : 3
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
