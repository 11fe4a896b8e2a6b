#!/usr/bin/env bash
# Configures build/ in Release and builds in it:
#   scripts/build.sh [all]          every target: the deliverables, the tests and the benchmarks
#   scripts/build.sh deliverables   the VST3, the CLAP plug-in and the standalone program only;
#                                   configuring needs none of the test-only packages
# Both modes share build/ and each configures what it needs, so either may follow the other.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-all}" in
    all) tests=ON; targets=() ;;
    deliverables) tests=OFF; targets=(--target KelvarisLum_VST3 KelvarisLum_CLAP KelvarisLum_Standalone) ;;
    *) echo "usage: $0 [all|deliverables]"; exit 2 ;;
esac

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARIS_BUILD_TESTS=$tests -DKELVARIS_BUILD_BENCHMARKS=$tests
cmake --build build --parallel "$(nproc)" "${targets[@]}"
