#!/usr/bin/env bash
# Sets up, builds everything once and runs all tests (unit, host and editor tests) from that build.
set -euo pipefail
cd "$(dirname "$0")/.."

# Installs only what is missing: seconds when everything is there.
./scripts/setup.sh
./scripts/build.sh
# The Windows program, cross-built; its smoke tests run under wine among the tests below.
./scripts/build-windows.sh

# Editor and window tests need a display: give them a virtual one when none is there, on the
# first free display number from 97.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
    number=97
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
        number=$((number + 1))
    done
    ready=$(mktemp)
    # The server writes its number into $ready once it accepts clients. Without -noreset it
    # starts afresh whenever its last client leaves, and refuses the tests that connect then.
    Xvfb ":$number" -screen 0 1920x1200x24 -nolisten tcp -noreset -displayfd 3 3> "$ready" > /dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$ready"' EXIT
    for _ in $(seq 1 300); do
        [ -s "$ready" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$ready" ]; then
        echo "Xvfb did not start on :$number" >&2
        exit 1
    fi
    export DISPLAY=":$number"
fi

ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 900
