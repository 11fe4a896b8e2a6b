#!/usr/bin/env bash
# Builds everything once and runs all tests (unit, host and editor tests) from that build.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build.sh
# The Windows program, cross-built; its smoke tests run under wine among the tests below.
./scripts/build-windows.sh

# Editor and window tests need a display: give them a virtual one when none is there.
source scripts/virtual-display.sh
start_virtual_display 97

ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 900

# Sanitizer builds and runs on top (scripts/sanitize.sh), each in a build folder of its own:
#   KELVARIS_SANITIZER_TESTS=none     nothing more
#   KELVARIS_SANITIZER_TESTS=stress   the stress tests under ThreadSanitizer (the default)
#   KELVARIS_SANITIZER_TESTS=all      every test under AddressSanitizer + UndefinedBehaviorSanitizer,
#                                     the processor, CLAP and stress tests under ThreadSanitizer
case "${KELVARIS_SANITIZER_TESTS:-stress}" in
    none) ;;
    stress) ./scripts/sanitize.sh stress ;;
    all) ./scripts/sanitize.sh all ;;
    *) echo "KELVARIS_SANITIZER_TESTS is none, stress or all"; exit 2 ;;
esac
