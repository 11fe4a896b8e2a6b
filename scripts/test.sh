#!/usr/bin/env bash
# Sets up, builds everything once and runs all tests (unit, host and editor tests) from that build.
set -euo pipefail
cd "$(dirname "$0")/.."

# Installs only what is missing of both package lists: seconds when everything is there.
./scripts/setup.sh all
./scripts/build.sh all
# The Windows program, cross-built; its smoke tests run under wine among the tests below.
./scripts/build-windows.sh

# Editor and window tests need a display: give them a virtual one when none is there.
source scripts/virtual-display.sh
start_virtual_display 97

# A failure here must not hide what the sanitizer part finds: both run, and the script fails
# when either did.
ordinary_status=0
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 900 || ordinary_status=$?

# Sanitizer builds and runs on top (scripts/sanitize.sh), each in a build folder of its own:
#   KELVARIS_SANITIZER_TESTS=ci     the processor, CLAP and stress tests and each libFuzzer target
#                                   (30 s) under AddressSanitizer + UndefinedBehaviorSanitizer,
#                                   the stress tests under ThreadSanitizer (the default: what a
#                                   2-core CI has room for)
#   KELVARIS_SANITIZER_TESTS=all    every test under ASan + UBSan, the processor, CLAP and stress
#                                   tests under TSan
#   KELVARIS_SANITIZER_TESTS=stress only the stress tests under TSan
#   KELVARIS_SANITIZER_TESTS=none   nothing more
sanitizer_tests=${KELVARIS_SANITIZER_TESTS:-ci}

sanitizer_status=0

case "$sanitizer_tests" in
    none) ;;
    ci | all | stress) ./scripts/sanitize.sh "$sanitizer_tests" || sanitizer_status=$? ;;
    *) echo "KELVARIS_SANITIZER_TESTS is ci, all, stress or none"; exit 2 ;;
esac

if [ "$ordinary_status" -ne 0 ]; then
    echo "test.sh: the ordinary tests failed (ctest exit status $ordinary_status)" >&2
fi

if [ "$sanitizer_status" -ne 0 ]; then
    echo "test.sh: the sanitizer tests failed (exit status $sanitizer_status)" >&2
fi

if [ "$ordinary_status" -ne 0 ] || [ "$sanitizer_status" -ne 0 ]; then
    exit 1
fi
