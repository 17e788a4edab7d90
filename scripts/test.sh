#!/usr/bin/env bash
# Installs what is missing, builds Pelorin and runs every test, with a sound
# server of its own so the audio paths are real.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh test
exec scripts/with-sound-server.sh ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)" "$@"
