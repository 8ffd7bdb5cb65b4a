#!/usr/bin/env bash
# Plays the Demo song through SDL's PulseAudio driver into a private PulseAudio server with a
# null sink at 44100 Hz, records the sink's monitor with parec and compares the recording
# with the engine's exact output.
#
# Every run judges the stream's latency request, which the server logs: a stream that asks
# for less than two callback buffers of sound drops out as soon as a callback is late. Where
# the system allows real-time threads, the program's audio thread must run real-time.
# Holes (silence, or sound thrown away) fail the run where they say something about the
# program: its audio thread and the server's main thread ran under a real-time policy, and
# the machine itself (a virtual machine whose processors the host takes away) did not hold
# back real-time threads from before the hole began for as long as the sound the hole lost.
# The machine's holds are what a probe saw: a process apart from the program, whose threads
# run above the audio thread's priority, one on each processor of the run. Each hole is
# judged on its own: the recorder's reads put it on the clock, beside the probe's holds.
# A run whose every hole is so excused, or whose threads could not be made real-time, is
# reported and skipped.
#
#   pulse_dropouts.sh PROGRAM PROBE SECONDS BUFFER BUSY_THREADS
#   pulse_dropouts.sh PROGRAM PROBE latency BUFFER HITS
#
# PROGRAM is the pulse_playback tool, PROBE the wakeup_probe tool. Exits 77 (skipped) when no
# PulseAudio server can be started here. PULSEWICK_DROPOUT_INJECT makes a fault to check the
# test by: "stop" stops the program for 150 ms 5 s into the run, "machine-hold" holds every
# processor for 80 ms then (above the probe, as a host would); the program itself takes
# "spin", "lose" and "not-realtime" (see pulse_playback.cpp).
set -uo pipefail

program=$1
probe=$2
mode=$3
buffer=$4
count=$5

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
# The server and the recorder are the test's fixture, not the program under test: where the
# system allows it, their threads run real-time, as the program's audio thread does, so that
# a busy machine does not starve them.
realtime=()
chrt -f 5 true 2>/dev/null && realtime=(chrt -f 5)
"${realtime[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr --log-level=info \
  -F "$dir/server.pa" \
  2>"$dir/server.log" &
server=$!
pids+=("$server")
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "SKIP: no PulseAudio server could be started"
  cat "$dir/server.log"
  exit 77
fi
# PulseAudio sets its main thread, which takes the clients' writes, back to the normal policy
# as it starts (its sink's thread it makes real-time itself): that thread is made real-time
# again now.
if [ ${#realtime[@]} -gt 0 ]; then chrt -f -p 5 "$server" 2>/dev/null; fi

# The policy in force for each thread of a process, as the kernel reports it:
# "NAME POLICY PRIORITY, ...".
thread_policies() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v name="$(cat "$task/comm" 2>/dev/null)" '
      $1 == "policy" { p = $3 } $1 == "prio" { q = $3 }
      END { if (p == 1) s = "fifo " 99 - q; else if (p == 2) s = "rr " 99 - q
            else s = "normal (nice " q - 120 ")"; printf "%s %s\n", name, s }' "$task/sched" 2>/dev/null
  done | paste -sd, - | sed 's/,/, /g'
}
# Whether a thread runs under a real-time policy.
thread_realtime() {
  awk '$1 == "policy" { exit !($3 == 1 || $3 == 2) }' /proc/"$1"/sched 2>/dev/null
}

record=(parec -d pulsewick_null.monitor --format=float32le --rate=44100 --channels=2 --raw)
if [ "$mode" = latency ]; then
  "${record[@]}" --latency-msec=2 | "$program" latency "$buffer" "$count"
  exit $?
fi

seconds=$mode
# The recorder asks for its sound in small pieces, and the player's record mode notes when
# each arrived.
# (The script holds the pipe open while both ends open it, so that neither waits for the
# other: the reader sees its end when the recorder ends, or fails to start.)
mkfifo "$dir/monitor.fifo"
exec 3<>"$dir/monitor.fifo"
"${realtime[@]}" "$program" record "$dir/monitor.raw" "$dir/monitor.times" <"$dir/monitor.fifo" 3>&- &
stamper=$!
"${realtime[@]}" "${record[@]}" --latency-msec=5 >"$dir/monitor.fifo" 3>&- &
recorder=$!
pids+=("$recorder" "$stamper")
exec 3>&-
sleep 0.5
# The probe watches from before the program starts until it ends.
"$probe" watch "$dir/probe.txt" &
watcher=$!
pids+=("$watcher")
"$program" play "$seconds" "$buffer" "$count" >"$dir/play.txt" &
player=$!
case "${PULSEWICK_DROPOUT_INJECT:-}" in
  stop) (sleep 5 && kill -STOP "$player" && sleep 0.15; kill -CONT "$player") & ;;
  machine-hold) (sleep 5 && "$probe" hold 80) & ;;
esac
# How much sound the server holds for the stream (its buffer and the sink's), the most of a
# few looks.
sleep 3
held=0
for _ in 1 2 3 4 5; do
  now=$(LC_ALL=C pactl list sink-inputs |
    awk '/Buffer Latency:/ { b = $3 } /Sink Latency:/ { s = $3 } END { printf "%d", (b + s) / 1000 }')
  [ "${now:-0}" -gt "$held" ] && held=$now
  sleep 0.5
done
if ! wait "$player"; then
  cat "$dir/play.txt"
  tail -5 "$dir/server.log"
  exit 1
fi
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
cat "$dir/play.txt"
grep -v '^hold: ' "$dir/probe.txt"
server_threads=$(thread_policies "$server")
echo "sound server threads: $server_threads"
server_realtime=no
thread_realtime "$server" && server_realtime=yes
sleep 0.3
kill "$recorder" 2>/dev/null
wait "$recorder" 2>/dev/null
wait "$stamper" 2>/dev/null

# The latency the stream asked for (the server's target length of its buffer): the first
# playback request, in whole milliseconds.
requested=$(sed -n 's/.*Requested tlength=\([0-9]*\).*/\1/p' "$dir/server.log" | head -1)
requested=${requested:-$held}  # a server that does not log its requests: what it held
buffer_ms=$((buffer * 1000 / 44100))
echo "the stream asked for ${requested:-no} ms of sound (callback buffer $buffer_ms ms); the server held up to $held ms"
if [ -z "$requested" ] || [ "$requested" -lt $((2 * buffer_ms)) ]; then
  echo "FAIL: the stream asks for less than two callback buffers of sound"
  exit 1
fi

# The sound the server holds for the stream: after a hold has emptied it, the server may wait
# until it holds that much again before it plays on.
in_hand=$requested
# How closely a hole is placed on the clock: the sink makes its sound up to a few of the
# recorder's 5 ms pieces ahead, and the hole ends when the next callback's sound arrives.
slack=$buffer_ms
realtime_allowed=no
[ ${#realtime[@]} -gt 0 ] && realtime_allowed=yes
# The last second goes: the song stops while the recording still runs.
"$program" check "$dir/monitor.raw" "$(awk "BEGIN { print $seconds - 1.5 }")" \
  "$dir/monitor.times" "$dir/probe.txt" "$dir/play.txt" "$in_hand" "$slack" \
  "$realtime_allowed" "$server_realtime"
verdict=$?
[ $verdict -ne 0 ] && echo "load average: $(cut -d' ' -f1 /proc/loadavg)"
exit $verdict
