#!/usr/bin/env bash
# Builds Pelorin with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs every test there, leak checking on (the tests' own
# environment sets the sanitizers' options and tests/sanitizer-suppressions.txt).
# Extra arguments go to ctest, e.g. -R capture.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PELORIN_BUILD_JOBS:-3}
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORIN_SANITIZE=ON
cmake --build build-asan -j"$jobs"
exec scripts/with-sound-server.sh ctest --test-dir build-asan --output-on-failure --timeout 900 -j2 "$@"
