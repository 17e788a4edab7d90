#!/bin/sh
# Builds the drawing program and redraws every picture and Camera.wav in
# resources/. Usage: scripts/draw-resources.sh [build folder]
set -eu
repository=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${TMPDIR:-/tmp}/pelorin-draw-resources}
cmake -S "$repository/scripts/draw-resources" -B "$build" >/dev/null
cmake --build "$build" -j4
QT_QPA_PLATFORM=offscreen "$build/draw_resources" "$repository/resources"
