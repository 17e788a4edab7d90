#!/usr/bin/env bash
# Runs a command beside a private PulseAudio with a null output, so that
# recording from "Monitor of Null Output" works without sound hardware.
set -euo pipefail

sound_home=$(mktemp -d)
export XDG_RUNTIME_DIR="$sound_home/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
HOME="$sound_home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false \
  -L module-native-protocol-unix -L "module-null-sink sink_name=nullsink" \
  >"$sound_home/pulseaudio.log" 2>&1 &
sound_server=$!
cleanup() {
  kill "$sound_server" 2>/dev/null || true
  wait "$sound_server" 2>/dev/null || true
  rm -rf "$sound_home"
}
trap cleanup EXIT

for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || { echo "the sound server did not start:"; cat "$sound_home/pulseaudio.log"; exit 1; }

"$@"
