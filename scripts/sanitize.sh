#!/usr/bin/env bash
# Builds and runs the tests under the compiler's sanitizers, each in a build folder of its own:
#   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer (and LeakSanitizer): every test
#   build-tsan/  ThreadSanitizer: the processor, CLAP and stress tests
# Usage: scripts/sanitize.sh [address|thread|stress|all]   (default: all)
#   stress: only the stress tests, under ThreadSanitizer (the part that CI can afford)
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:-all}
jobs=$(nproc)

# One file holds every suppression, each with its reason; each sanitizer reads its own kind.
suppressions=tests/sanitizers/suppressions.txt
split_suppressions() {
    local folder=$1
    mkdir -p "$folder"
    for kind in leak bounds race; do
        grep -E "^${kind}:" "$suppressions" > "$folder/$kind.supp" || true
    done
}

# Tests that cannot run under a sanitizer, by ctest label (a whole test executable) or by name.
asan_excluded_labels=(
    KelvarisLumRealtimeTests   # replaces the global allocation functions, which the sanitizer owns
)
excluded_names=(
    'ArdourHost\.'                     # third-party host: an uninstrumented program cannot load an instrumented plug-in
    'KelvarisLumClapQtractorScan'      # third-party host (qtractor's scanner), the same
    'Validators\.(Pluginval|Steinberg|Clap)'   # third-party validators, the same
    'StandaloneSmokeTests\.WindowsProgramUnderWine'   # the Windows program, built without sanitizers, under wine
)
tsan_labels=(KelvarisLumTests KelvarisLumClapHostTests KelvarisLumClapLayerTests KelvarisLumStressTests)

case "$which" in
    address | all) ;;
    thread) ;;
    stress) tsan_labels=(KelvarisLumStressTests) ;;
    *) echo "usage: $0 [address|thread|stress|all]"; exit 2 ;;
esac

# The CLAP host tests load the built plug-in.
tsan_targets=("${tsan_labels[@]}" KelvarisLum_CLAP)

join() { local IFS='|'; echo "$*"; }

# Editor, window and stress tests need a display: give them a virtual one when none is there.
source scripts/virtual-display.sh
start_virtual_display 98

# -O1 with line tables: half the compile time of the Release build's -O3 with full debug
# information, and still stack traces with files and lines. (In Release the framework's own
# flags would put -O3 back.)
configure() {
    cmake -S . -B "$1" -G Ninja -DKELVARIS_BUILD_BENCHMARKS=OFF -DKELVARIS_SANITIZE="$2" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
}

if [ "$which" = address ] || [ "$which" = all ]; then
    configure build-asan address,undefined
    cmake --build build-asan --parallel "$jobs"
    split_suppressions build-asan/sanitizers
    ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
    LSAN_OPTIONS=suppressions=$PWD/build-asan/sanitizers/leak.supp:print_suppressions=0 \
    UBSAN_OPTIONS=suppressions=$PWD/build-asan/sanitizers/bounds.supp:print_stacktrace=1:print_suppressions=0 \
        ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 1800 \
            -LE "^($(join "${asan_excluded_labels[@]}"))\$" -E "^($(join "${excluded_names[@]}"))"
fi

if [ "$which" != address ]; then
    configure build-tsan thread
    cmake --build build-tsan --parallel "$jobs" --target "${tsan_targets[@]}"
    split_suppressions build-tsan/sanitizers
    TSAN_OPTIONS=suppressions=$PWD/build-tsan/sanitizers/race.supp:halt_on_error=1:second_deadlock_stack=1:print_suppressions=0 \
        ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" --timeout 1800 \
            -L "^($(join "${tsan_labels[@]}"))\$"
fi
