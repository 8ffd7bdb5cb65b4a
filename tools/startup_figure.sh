#!/usr/bin/env bash
# The start-up figure: seconds from the process's start to its first frame on screen, as
# the picture log reports it ("first frame on screen {} s after the start"). Runs each
# program RUNS times, taking turns, in picture mode without scenes, each in a fresh data
# folder, under one Xvfb server and with dummy audio; prints every run with the machine's
# load average and then each program's median. Compare programs in one call: the figure
# follows the machine's load.
# Usage: tools/startup_figure.sh [-n RUNS] [-s WxH] PROGRAM [PROGRAM...]
set -euo pipefail
runs=5
size=1366x768
while getopts "n:s:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    s) size=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-s WxH] PROGRAM [PROGRAM...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -eq 0 ]; then echo "usage: $0 [-n RUNS] [-s WxH] PROGRAM [PROGRAM...]" >&2; exit 2; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/measure.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work=$1 runs=$2 size=$3
shift 3
export SDL_AUDIODRIVER=dummy
for ((i = 1; i <= runs; i++)); do
  for program in "$@"; do
    run=$(mktemp -d "$work/run.XXXXXX")
    mkdir "$run/data"
    "$program" --data "$run/data" --shots "$run/shots" --size "$size" --only none \
      >/dev/null 2>&1 || true
    figure=$(sed -n 's/^first frame on screen \([0-9.]*\) s after the start$/\1/p' \
      "$run/shots/shots-$size.log" 2>/dev/null || true)
    echo "$program ${figure:-none} load $(cut -d' ' -f1 /proc/loadavg)"
    rm -rf "$run"
  done
done
INNER
chmod +x "$work/measure.sh"
xvfb-run -a -s "-screen 0 2000x1400x24" "$work/measure.sh" "$work" "$runs" "$size" "$@" |
  tee "$work/figures"
for program in "$@"; do
  median=$(awk -v p="$program" '$1 == p && $2 != "none" {print $2}' "$work/figures" | sort -n |
    awk '{v[NR] = $1} END {if (NR == 0) print "none"; else if (NR % 2) print v[(NR + 1) / 2];
         else print (v[NR / 2] + v[NR / 2 + 1]) / 2}')
  echo "median $program $median s"
done
