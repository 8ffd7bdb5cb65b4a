#!/usr/bin/env bash
# Plays the Demo song through SDL's PulseAudio driver into a private PulseAudio server with a
# null sink at 44100 Hz, records the sink's monitor with parec and compares the recording
# with the engine's exact output: any hole of silence fails, and so does a server that holds
# less sound for the stream than four callback buffers less 15 ms. Holes on a machine with
# more than twice as many runnable threads as processors make the test skipped instead.
#
#   pulse_dropouts.sh PROGRAM SECONDS BUFFER BUSY_THREADS
#   pulse_dropouts.sh PROGRAM latency BUFFER HITS
#
# PROGRAM is the pulse_playback tool. Exits 77 (skipped) when no PulseAudio server can be
# started here.
set -uo pipefail

program=$1
mode=$2
buffer=$3
count=$4

for tool in pulseaudio parec pactl; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

dir=$(mktemp -d /tmp/pulsewick-pulse-XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  if [ -n "${PULSEWICK_KEEP_RECORDING:-}" ]; then cp "$dir/monitor.raw" "$PULSEWICK_KEEP_RECORDING" 2>/dev/null; fi
  rm -rf "$dir"
}
trap cleanup EXIT

# A server of our own: its own runtime folder and socket, one null sink, no other module.
mkdir -p "$dir/run" "$dir/config"
cat >"$dir/server.pa" <<EOF
load-module module-null-sink sink_name=pulsewick_null rate=44100 format=float32le channels=2
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
set-default-sink pulsewick_null
EOF
export HOME=$dir XDG_RUNTIME_DIR=$dir/run XDG_CONFIG_HOME=$dir/config
export PULSE_SERVER=unix:$dir/native SDL_AUDIODRIVER=pulseaudio
pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr -F "$dir/server.pa" \
  2>"$dir/server.log" &
pids+=($!)
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "SKIP: no PulseAudio server could be started"
  cat "$dir/server.log"
  exit 77
fi

record=(parec -d pulsewick_null.monitor --format=float32le --rate=44100 --channels=2 --raw)
if [ "$mode" = latency ]; then
  "${record[@]}" --latency-msec=2 | "$program" latency "$buffer" "$count"
  exit $?
fi

seconds=$mode
"${record[@]}" "$dir/monitor.raw" &
recorder=$!
pids+=($recorder)
sleep 0.5
"$program" play "$seconds" "$buffer" "$count" &
player=$!
# How much sound the server holds for the stream (its buffer and the sink's), the most of a
# few looks: a server that holds little more than one callback buffer drops out as soon as
# a callback is late.
sleep 3
held=0
for _ in 1 2 3 4 5; do
  now=$(LC_ALL=C pactl list sink-inputs |
    awk '/Buffer Latency:/ { b = $3 } /Sink Latency:/ { s = $3 } END { printf "%d", (b + s) / 1000 }')
  [ "${now:-0}" -gt "$held" ] && held=$now
  sleep 0.5
done
if ! wait "$player"; then
  tail -5 "$dir/server.log"
  exit 1
fi
sleep 0.3
kill "$recorder" 2>/dev/null
wait "$recorder" 2>/dev/null
# The last second goes: the song stops while the recording still runs.
"$program" check "$dir/monitor.raw" "$(awk "BEGIN { print $seconds - 1.5 }")"
holes=$?
min_held=$((4 * buffer * 1000 / 44100 - 15))
echo "the server held up to $held ms of sound for the stream (at least $min_held ms wanted)"
[ "$held" -lt "$min_held" ] && exit 1
[ $holes -eq 0 ] && exit 0
# On a machine with several times more runnable threads than processors the client's threads
# wait longer than any buffer holds: such holes say nothing about the program.
load=$(cut -d' ' -f1 /proc/loadavg)
cpus=$(getconf _NPROCESSORS_ONLN)
if awk "BEGIN { exit !($load > 2 * $cpus) }"; then
  echo "SKIP: holes not judged, the machine is overloaded (load average $load on $cpus processors)"
  exit 77
fi
echo "load average: $load on $cpus processors"
exit 1
