#!/usr/bin/env bash
# Builds everything once and runs all tests (unit, host and editor tests) from that build.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build.sh
# The Windows program, cross-built; its smoke tests run under wine among the tests below.
./scripts/build-windows.sh

# Editor and window tests need a display: give them a virtual one when none is there.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
    Xvfb :97 -screen 0 1920x1200x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY=:97
    sleep 1
fi

ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 900
