#!/usr/bin/env bash
# Builds and runs the tests under the compilers' sanitizers, each in a build folder of its own:
#   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer (with LeakSanitizer), built by
#                clang, with the libFuzzer targets of tests/fuzz
#   build-tsan/  ThreadSanitizer, built by GCC
# Usage: scripts/sanitize.sh [address|thread|all|ci|stress|fuzz [SECONDS]]   (default: all)
#   address  every test under ASan + UBSan, the fuzz targets among them
#   thread   the processor, CLAP and stress tests under TSan
#   all      both of the above
#   ci       the processor, CLAP and stress tests under ASan + UBSan, each fuzz target for 30
#            seconds and the stress tests under TSan: what a 2-core CI run has room for
#            (scripts/test.sh)
#   stress   only the stress tests under TSan, the smallest part
#   fuzz     only the fuzz targets, each for SECONDS seconds (default 300)
# KELVARIS_FUZZ_SECONDS sets how long each fuzz target runs in the modes that run them.
set -euo pipefail
cd "$(dirname "$0")/.."

which=${1:-all}
jobs=$(nproc)

# The test executables of the processor, the CLAP layer and the stress tests (ctest labels).
core_labels=(KelvarisLumTests KelvarisLumClapHostTests KelvarisLumClapLayerTests KelvarisLumStressTests)
stress_labels=(KelvarisLumStressTests)
fuzz_labels=(KelvarisLumFuzz)

case "$which" in
    address) asan_scope=all; tsan_scope=none ;;
    thread) asan_scope=none; tsan_scope=core ;;
    all) asan_scope=all; tsan_scope=core ;;
    ci) asan_scope=core; tsan_scope=stress; export KELVARIS_FUZZ_SECONDS=${KELVARIS_FUZZ_SECONDS:-30} ;;
    stress) asan_scope=none; tsan_scope=stress ;;
    fuzz) asan_scope=fuzz; tsan_scope=none; export KELVARIS_FUZZ_SECONDS=${2:-${KELVARIS_FUZZ_SECONDS:-300}} ;;
    *) echo "usage: $0 [address|thread|all|ci|stress|fuzz [SECONDS]]"; exit 2 ;;
esac

# Tests that cannot run under a sanitizer, by ctest label (a whole test executable) or by name.
excluded_labels=(
    KelvarisLumRealtimeTests   # replaces the global allocation functions, which the sanitizer owns
)
excluded_names=(
    'ArdourHost\.'                                    # third-party host: an uninstrumented program cannot load an instrumented plug-in
    'KelvarisLumClapQtractorScan'                     # third-party host (qtractor's scanner), the same
    'Validators\.(Pluginval|Steinberg|Clap)'          # third-party validators, the same
    'StandaloneSmokeTests\.WindowsProgramUnderWine'   # the Windows program, built without sanitizers, under wine
    'BaselineCpu\.'                                    # qemu-user makes clang ASan's shadow memory resident (24 GB) and is killed
    # Properties of the shipped (GCC) binaries, which the ordinary test run checks. In clang's
    # sanitizer build each function starts with a jump over UBSan's type signature, which the
    # disassembly reads as instructions (AVX among them), and other template instances are
    # exported.
    'InstructionSets\.'
    'FormatsTogether\.NeitherLibraryExportsTheFramework'
)

# One file holds every suppression, each with its reason; each sanitizer reads its own kind.
suppressions=tests/sanitizers/suppressions.txt
split_suppressions() {
    local folder=$1
    mkdir -p "$folder"
    for kind in leak bounds race; do
        grep -E "^${kind}:" "$suppressions" > "$folder/$kind.supp" || true
    done
}

join() { local IFS='|'; echo "$*"; }

# Editor, window and stress tests need a display: give them a virtual one when none is there.
source scripts/virtual-display.sh
start_virtual_display 98

# -O1 with line tables: half the compile time of the Release build's -O3 with full debug
# information, and still stack traces with files and lines. (In Release the framework's own
# flags would put -O3 back.)
configure() {
    cmake -S . -B "$1" -G Ninja -DKELVARIS_BUILD_BENCHMARKS=OFF -DKELVARIS_SANITIZE="$2" "${@:3}" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
}

# The AddressSanitizer build is clang's, for libFuzzer; a folder configured by another compiler
# is made afresh, since CMake keeps the compiler of its first configure.
configure_asan() {
    if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' build-asan/CMakeCache.txt; then
        rm -rf build-asan
    fi

    CC=clang CXX=clang++ configure build-asan address,undefined -DKELVARIS_FUZZ=ON
}

# The targets behind some labels; the CLAP host tests load the built plug-in.
build_for_labels() {
    cmake --build "$1" --parallel "$jobs" --target "${@:2}" KelvarisLum_CLAP
}

if [ "$asan_scope" != none ]; then
    configure_asan
    split_suppressions build-asan/sanitizers
    export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
    export LSAN_OPTIONS=suppressions=$PWD/build-asan/sanitizers/leak.supp:print_suppressions=0
    export UBSAN_OPTIONS=suppressions=$PWD/build-asan/sanitizers/bounds.supp:print_stacktrace=1:print_suppressions=0

    case "$asan_scope" in
        all)
            cmake --build build-asan --parallel "$jobs"
            ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 1800 \
                -LE "^($(join "${excluded_labels[@]}"))\$" -E "^($(join "${excluded_names[@]}"))" ;;
        core)
            build_for_labels build-asan "${core_labels[@]}" KelvarisLumFuzzTargets
            ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 1800 \
                -L "^($(join "${core_labels[@]}" "${fuzz_labels[@]}"))\$" ;;
        fuzz)
            cmake --build build-asan --parallel "$jobs" --target KelvarisLumFuzzTargets
            ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout $((KELVARIS_FUZZ_SECONDS + 600)) \
                -L "^($(join "${fuzz_labels[@]}"))\$" ;;
    esac

    unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi

if [ "$tsan_scope" != none ]; then
    if [ "$tsan_scope" = core ]; then labels=("${core_labels[@]}"); else labels=("${stress_labels[@]}"); fi

    configure build-tsan thread
    split_suppressions build-tsan/sanitizers
    build_for_labels build-tsan "${labels[@]}"
    TSAN_OPTIONS=suppressions=$PWD/build-tsan/sanitizers/race.supp:halt_on_error=1:second_deadlock_stack=1:print_suppressions=0 \
        ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" --timeout 1800 -L "^($(join "${labels[@]}"))\$"
fi
