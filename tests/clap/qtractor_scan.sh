#!/usr/bin/env bash
# Scans the built CLAP plug-in with Debian's qtractor scanner, a host built on the official
# CLAP headers, and checks every field of its answer.
set -euo pipefail

scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
plugin="$1"

if [ ! -x "$scanner" ]; then
    echo "qtractor_plugin_scan is missing: install the qtractor package" >&2
    exit 1
fi

# The scanner reads one request a line and answers one line per plug-in found.
answer=$(printf 'CLAP:%s\n' "$plugin" | timeout 60 "$scanner" 2>/dev/null | grep '^CLAP|' || true)

if [ "$(printf '%s\n' "$answer" | grep -c '^CLAP|')" -ne 1 ]; then
    echo "expected exactly one plug-in, the scanner said: '$answer'" >&2
    exit 1
fi

IFS='|' read -r kind name audio midi params flags file index hash <<< "$answer"
failures=0

check() {
    if [ "$2" != "$3" ]; then
        echo "$1: expected '$3', got '$2'" >&2
        failures=$((failures + 1))
    fi
}

check "type" "$kind" "CLAP"
check "name" "$name" "Kelvaris-LUM"
check "audio inputs:outputs" "$audio" "2:2"
check "MIDI inputs:outputs" "$midi" "1:0"
check "parameters in:out" "$params" "17:0"
check "flags" "$flags" "GUI,EXT,RT"
check "file" "$file" "$plugin"
check "index" "$index" "0"

if ! [[ "$hash" =~ ^0x[0-9a-f]+$ ]]; then
    echo "hash: expected a hexadecimal number, got '$hash'" >&2
    failures=$((failures + 1))
fi

# Scanned again, the plug-in reads the same (the hash is seeded anew in every scanner run).
again=$(printf 'CLAP:%s\n' "$plugin" | timeout 60 "$scanner" 2>/dev/null | grep '^CLAP|' || true)
check "second scan" "${again%|*}" "${answer%|*}"

if [ "$failures" -ne 0 ]; then
    echo "scanner answer: $answer" >&2
    exit 1
fi

echo "$answer"
