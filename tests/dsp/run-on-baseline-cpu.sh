#!/usr/bin/env bash
# Runs a program on an emulated x86-64 CPU without AVX (Intel Nehalem), the kind of machine
# the baseline path is for.
#   run-on-baseline-cpu.sh PROGRAM [ARGS...]    passes when the program passes
#   run-on-baseline-cpu.sh --expect-illegal-instruction PROGRAM [ARGS...]
#                                                passes only when the program dies of SIGILL
# Exit 77 (skipped) without qemu-user.
set -uo pipefail

expect_illegal=false
if [ "${1:-}" = "--expect-illegal-instruction" ]; then
    expect_illegal=true
    shift
fi

if ! command -v qemu-x86_64 > /dev/null; then
    echo "qemu-x86_64 not found (Debian package qemu-user)"
    exit 77
fi

qemu-x86_64 -cpu Nehalem "$@"
status=$?

if $expect_illegal; then
    # 128 + SIGILL (4), as the shell reports a program killed by it.
    if [ "$status" -eq 132 ]; then
        echo "illegal instruction, as expected"
        exit 0
    fi
    echo "expected an illegal instruction, got exit status $status"
    exit 1
fi
exit "$status"
