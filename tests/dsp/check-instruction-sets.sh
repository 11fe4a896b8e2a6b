#!/usr/bin/env bash
# Checks a built binary for instructions that a baseline x86-64 CPU lacks outside the AVX2
# kernel: every function with a VEX-encoded instruction (AVX, AVX2, FMA: the mnemonics that
# start with "v") or a 256/512-bit register must live in the kernel's namespace, the kernel
# must be there, and it must use no fused multiply-add (that would change the rounding).
#   check-instruction-sets.sh [--objdump TOOL] BINARY
# Exit 77 (skipped) when the binary is not built.
set -uo pipefail

objdump=objdump
if [ "${1:-}" = "--objdump" ]; then
    objdump=$2
    shift 2
fi
binary=$1
kernel='KelvarisLum::Dsp::avx2::'

if [ ! -f "$binary" ]; then
    echo "not built: $binary"
    exit 77
fi

report=$("$objdump" -d --no-show-raw-insn -C "$binary" | awk -v kernel="$kernel" '
    /^[0-9a-f]+ <.*>:$/ { name = substr ($0, index ($0, "<") + 1); name = substr (name, 1, length (name) - 2); next }
    /^ *[0-9a-f]+:\t/ {
        split ($0, fields, "\t")
        instruction = fields[2]
        split (instruction, words, " ")
        wide = instruction ~ /%[yz]mm/ || words[1] ~ /^v/
        if (! wide)
            next
        inKernel = index (name, kernel) > 0
        if (! inKernel && ! (name in outside)) { outside[name] = words[1]; ++outsideCount }
        if (inKernel && instruction ~ /%ymm/) ++kernelWide
        if (inKernel && words[1] ~ /^vf(n)?m(add|sub)/) { fused[name] = words[1]; ++fusedCount }
    }
    END {
        for (f in outside) print "outside the kernel: " f " (" outside[f] ")"
        for (f in fused) print "fused multiply-add in the kernel: " f " (" fused[f] ")"
        if (kernelWide == 0) print "no 256-bit kernel code found"
        print "summary: " outsideCount + 0 " outside, " fusedCount + 0 " fused, " kernelWide + 0 " kernel instructions"
    }')

echo "$report" | tail -n 1
if echo "$report" | grep -q -e '^outside the kernel' -e '^fused' -e '^no 256-bit'; then
    echo "$report" | grep -v '^summary' | head -n 20
    exit 1
fi
exit 0
