#!/usr/bin/env bash
# Runs a private sound server with a null output ("nullsink", described as
# "Null Output"), whose monitor "Monitor of Null Output" records what is
# played, until it is told to end (SIGTERM). It serves the Pulse protocol in
# $XDG_RUNTIME_DIR and keeps its state under $HOME: both must be the caller's
# own. PulseAudio where it is installed; else PipeWire with its Pulse server
# and session manager, the sound server that a PipeWire desktop has instead.
# PELORIN_SOUND_SERVER=pipewire chooses PipeWire even beside PulseAudio.
set -euo pipefail

if [ "${PELORIN_SOUND_SERVER:-}" != pipewire ] && command -v pulseaudio >/dev/null; then
  exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false \
    -L module-native-protocol-unix -L "module-null-sink sink_name=nullsink"
fi

# Nothing of the user's own: no configuration, a session bus of its own
# (the session manager needs one).
export XDG_CONFIG_HOME="$HOME/.config" PIPEWIRE_RUNTIME_DIR="$XDG_RUNTIME_DIR"
unset PULSE_SERVER PIPEWIRE_REMOTE
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/sound-server-bus"
servers=()
stop() {
  for (( i = ${#servers[@]} - 1; i >= 0; i-- )); do
    kill "${servers[i]}" 2>/dev/null || true
    wait "${servers[i]}" 2>/dev/null || true
  done
}
trap 'stop; exit 0' TERM INT
trap stop EXIT
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" & servers+=($!)
for _ in $(seq 50); do
  [ -S "$XDG_RUNTIME_DIR/sound-server-bus" ] && break
  sleep 0.1
done
pipewire & servers+=($!)
wireplumber & servers+=($!)
pipewire-pulse & servers+=($!)
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl load-module module-null-sink sink_name=nullsink \
  "sink_properties='device.description=\"Null Output\"'" >/dev/null
pactl set-default-sink nullsink
wait
