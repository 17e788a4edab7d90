#!/usr/bin/env bash
# Runs a command beside a private sound server with a null output
# (scripts/sound-server.sh), so that recording from "Monitor of Null Output"
# works without sound hardware.
set -euo pipefail

sound_home=$(mktemp -d)
export XDG_RUNTIME_DIR="$sound_home/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
HOME="$sound_home" "$(dirname "$0")/sound-server.sh" >"$sound_home/sound-server.log" 2>&1 &
sound_server=$!
cleanup() {
  kill "$sound_server" 2>/dev/null || true
  wait "$sound_server" 2>/dev/null || true
  rm -rf "$sound_home"
}
trap cleanup EXIT

# Ready once the null output's monitor is there.
ready() { pactl list short sources 2>/dev/null | grep -q nullsink.monitor; }
for _ in $(seq 100); do
  ready && break
  sleep 0.1
done
ready || { echo "the sound server did not start:"; cat "$sound_home/sound-server.log"; exit 1; }

"$@"
