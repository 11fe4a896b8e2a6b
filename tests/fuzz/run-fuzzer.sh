#!/usr/bin/env bash
# Runs one libFuzzer target for KELVARIS_FUZZ_SECONDS seconds (30 unless set) on its corpus in
# WORK/corpus, which the target fills with its seeds when it is empty; what the run finds is
# kept there for the next run. A crash, hang or sanitizer report ends the run with a failure and
# leaves the input in WORK, named in the output (crash-..., timeout-..., leak-...).
# Usage: run-fuzzer.sh TARGET WORK [libFuzzer options...]
set -euo pipefail

target=$1
work=$2
shift 2

mkdir -p "$work/corpus"
exec "$target" -max_total_time="${KELVARIS_FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$work/" "$@" "$work/corpus"
