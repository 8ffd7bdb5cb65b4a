# Sourced by the tests that run the real program under Xvfb (set "program" first): a
# scratch folder removed at exit, dummy audio unless the caller chose a driver, and the
# program started in a fresh data folder of its own, never the user's.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# run_program NAME SECONDS ARG...: runs the program with --data "$work/data-NAME" and the
# arguments under Xvfb, for at most SECONDS; says so and returns its status when it fails.
# xvfb-run takes the first free display from 99 on, or from PULSEWICK_XVFB_FROM: a test
# that runs beside the other Xvfb tests searches from a number of its own, so that the two
# never pick the same display at once.
run_program() {
  local name=$1 limit=$2
  shift 2
  mkdir -p "$work/data-$name"
  local status=0
  timeout "$limit" xvfb-run -n "${PULSEWICK_XVFB_FROM:-99}" -a -s "-screen 0 2000x1400x24" \
    "$program" --data "$work/data-$name" "$@" || status=$?
  if [ "$status" -ne 0 ]; then echo "FAIL: the program exited with $status ($name)"; fi
  return "$status"
}

# The window sizes whose pictures the scripts check.
sizes=${PULSEWICK_SIZES:-1366x768 1024x640}

# take_pictures SIZE SCENE...: picture mode for these scenes at SIZE (WxH) into
# "$work/shots", in the data folder "$work/data-SIZE". With PULSEWICK_SHOTS naming a
# folder of pictures already taken (every scene, by shots_all_test.sh), those are used.
take_pictures() {
  local size=$1
  shift
  if [ -n "${PULSEWICK_SHOTS:-}" ]; then
    ln -sfn "$PULSEWICK_SHOTS" "$work/shots"
    [ -d "$work/shots/$size" ] || { echo "FAIL: no pictures at $size in $PULSEWICK_SHOTS"; return 1; }
    return 0
  fi
  run_program "$size" 300 --shots "$work/shots" --size "$size" --only "$(IFS=,; echo "$*")"
}
