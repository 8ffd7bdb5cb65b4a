#!/usr/bin/env bash
# How the self-test's logs are judged (selftest_judge.sh), on variants of a real log that
# passed, and what selftest_run_test.sh makes of them: a stand-in for the program writes the
# prepared log of each of its runs in turn.
# Usage: selftest_judge_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/selftest_judge.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=$here/selftest_logs/passed.log
fail=0

COUNT_IN_CLICKS="Space with count-in: clicks play, Stop shows, the playhead does not move"
COUNT_IN="after one bar the section plays"
COUNT_IN_AGAIN="the count-in runs again"
CANCEL="Space in the count-in cancels it: no step plays"
CUE="click a section while it plays: it waits for the end of the bar"
END="Play song from the last section: the song ends, and the first section is selected"
PLAYHEAD="Space: the section plays and the playhead moves"

# variant NAME [CHECK DETAIL]...: writes $tmp/NAME.log, the passed log with each CHECK failed
# with DETAIL and the count line counting them; the CHECK "steps" sets instead the steps
# that the playhead check saw (the passed log's playhead check saw 12, its buffer is 10 ms).
variant() {
  local out=$tmp/$1.log
  shift
  cp "$passed" "$out"
  while [ $# -ge 2 ]; do
    if [ "$1" = steps ]; then
      awk -v c="$PLAYHEAD" -v n="$2" 'index($0, "ok   " c ": ") == 1 { sub(/steps [0-9]+$/, "steps " n) } 1' \
        "$out" >"$out.new"
    else
      awk -v c="$1" -v d="$2" 'index($0, "ok   " c) == 1 { $0 = "FAIL " c ": " d } 1' "$out" >"$out.new"
    fi
    mv "$out.new" "$out"
    shift 2
  done
  local failed
  failed=$(grep -c '^FAIL ' "$out")
  sed -i "\$s/.*/$failed checks failed/" "$out"
}

# The playhead check's steps and the frames they give: 14 steps, 33.1 ms, within the 33.5 ms
# that the script's waits assume; 15 steps, 35.9 ms, beyond.
variant passed
variant cue_late_slow steps 15 "$CUE" "cued None sel 5"
variant cue_late_fast steps 14 "$CUE" "cued None sel 5"
variant end_late_slow steps 15 "$END" "playing false sel 0 msg None"
variant end_late_fast steps 14 "$END" "playing false sel 0 msg None"
variant count_in_late_slow steps 15 "$COUNT_IN" "count None playhead Some((1, 0, 11)) steps 12"
variant count_in_late_fast steps 14 "$COUNT_IN" "count None playhead Some((1, 0, 11)) steps 12"
# As a run beside busy loops failed: the count-in over at the first check, the section
# played on at the second, the song's message gone; the frames measured at 121 ms.
variant busy_run steps 48 "$COUNT_IN_CLICKS" "count None playhead Some((1, 0, 1)) steps 2" \
  "$COUNT_IN" "count None playhead Some((1, 1, 6)) steps 23" "$END" "playing false sel 0 msg None"
variant count_in_again_late steps 30 "$COUNT_IN_AGAIN" "None" "$CANCEL" "steps 9, before 4"
variant count_in_again_late_fast steps 9 "$COUNT_IN_AGAIN" "None" "$CANCEL" "steps 9, before 4"
# Slow frames never leave the song playing, nor the section unqueued before the bar ends,
# nor the count-in unfinished, nor another section playing after it, nor playback going on
# after the cancelling Space without a step more.
variant count_in_stuck steps 40 "$COUNT_IN" "count Some((4, 4)) playhead None steps 0"
variant count_in_wrong_section steps 40 "$COUNT_IN" "count None playhead Some((2, 0, 11)) steps 12"
variant count_in_clicks_no_steps steps 40 "$COUNT_IN_CLICKS" "count None playhead None steps 0"
variant cancel_without_steps steps 40 "$CANCEL" "steps 4, before 4"
variant end_not_ended steps 19 "$END" "playing true sel 7 msg None"
variant cue_missed steps 19 "$CUE" "cued None sel 1"
variant tempo_wrong steps 19 "click +: tempo 113" "112"
variant late_and_stream_error steps 19 "$END" "playing false sel 0 msg None" \
  "the audio stream told no error" "3"
variant late_without_playhead "$PLAYHEAD" "playhead None, steps 0" "$CUE" "cued None sel 5"
# Logs that are not whole.
variant late_check_missing steps 19 "$END" "playing false sel 0 msg None"
sed -i '/^ok   Ctrl+Z: /d' "$tmp/late_check_missing.log"
variant count_line_wrong
sed -i '$s/.*/3 checks failed/' "$tmp/count_line_wrong.log"
variant no_line_feed
printf '%s' "$(cat "$tmp/no_line_feed.log")" >"$tmp/no_line_feed.log"

# log | verdict (0 pass, 1 fail, 2 late with slow frames, 3 late without them)
verdicts=(
  "passed|0"
  "cue_late_slow|2"
  "cue_late_fast|3"
  "end_late_slow|2"
  "end_late_fast|3"
  "count_in_late_slow|2"
  "count_in_late_fast|3"
  "busy_run|2"
  "count_in_again_late|2"
  "count_in_again_late_fast|3"
  "count_in_stuck|1"
  "count_in_wrong_section|1"
  "count_in_clicks_no_steps|1"
  "cancel_without_steps|1"
  "end_not_ended|1"
  "cue_missed|1"
  "tempo_wrong|1"
  "late_and_stream_error|1"
  "late_without_playhead|1"
  "late_check_missing|1"
  "count_line_wrong|1"
  "no_line_feed|1"
)
for row in "${verdicts[@]}"; do
  IFS='|' read -r name want <<<"$row"
  got=0
  said=$(selftest_judge "$tmp/$name.log") || got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $name: verdict $got, wanted $want"
    echo "$said"
    fail=1
  fi
done

# The runner with a stand-in for the program: run N writes the log named Nth in
# STAND_IN_LOGS, and the song that the self-test saves.
cat >"$tmp/stand_in" <<'EOF'
#!/usr/bin/env bash
runs=$(( $(cat "$STAND_IN_DIR/runs") + 1 ))
echo "$runs" >"$STAND_IN_DIR/runs"
while [ $# -gt 0 ]; do
  case $1 in
    --data) data=$2; shift 2 ;;
    --selftest) log=$2; shift 2 ;;
    *) shift ;;
  esac
done
read -r -a logs <<<"$STAND_IN_LOGS"
mkdir -p "$data/Songs"
echo '{}' >"$data/Songs/Self test.json"
cp "$STAND_IN_DIR/${logs[$((runs - 1))]}.log" "$log"
EOF
chmod +x "$tmp/stand_in"

# logs of the runs | exit code | runs made | a line the output holds
runner_cases=(
  "passed|0|1|self-test: 54 checks run"
  "tempo_wrong|1|1|FAIL: the self-test failed"
  "end_late_slow end_late_slow|77|2|SKIP: the checks above came late twice"
  "end_late_fast end_late_fast|1|2|FAIL: the checks above came late twice"
  "cue_late_fast passed|0|2|The second run passed every check."
  "cue_late_slow tempo_wrong|1|2|FAIL: the self-test's second run failed"
)
for row in "${runner_cases[@]}"; do
  IFS='|' read -r logs want_code want_runs want_line <<<"$row"
  echo 0 >"$tmp/runs"
  code=0
  out=$(STAND_IN_DIR=$tmp STAND_IN_LOGS=$logs "$here/selftest_run_test.sh" "$tmp/stand_in" 2>&1) ||
    code=$?
  runs=$(cat "$tmp/runs")
  if [ "$code" != "$want_code" ] || [ "$runs" != "$want_runs" ] ||
    ! grep -qF -- "$want_line" <<<"$out"; then
    echo "FAIL: runs of $logs: exit $code after $runs runs, wanted $want_code after $want_runs" \
      "and the line \"$want_line\""
    echo "$out"
    fail=1
  fi
done

[ $fail -eq 0 ] && echo "every log judged as wanted"
exit $fail
