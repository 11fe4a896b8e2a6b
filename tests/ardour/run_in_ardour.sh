#!/usr/bin/env bash
# Runs a Lua session script in ardour7-lua against a private HOME that holds only this
# effect's VST3 bundle, scanned beforehand with Ardour's own scanner.
# Usage: run_in_ardour.sh <ardour7-lua> <ardour-vst3-scanner> <bundle> <script.lua>
set -euo pipefail

ardour_lua=$1
scanner=$2
bundle=$(cd "$3" && pwd)
script=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_CACHE_HOME XDG_CONFIG_HOME
mkdir -p "$HOME/.vst3"
cp -r "$bundle" "$HOME/.vst3/"
installed="$HOME/.vst3/$(basename "$bundle")"

# Ardour trusts a cache file only when it is newer than the plug-in, while its scanner gives
# both the same time: age the copy first, then freshen the cache.
find "$installed" -name '*.so' -exec touch -d '-1 hour' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f -q "$installed"
find "$HOME/.cache/ardour7/vst" -name '*.v3i' -exec touch {} +

export KELVARIS_SESSION_DIR="$work/session"
output=$(timeout 150 "$ardour_lua" "$script" 2>&1) || true
printf '%s\n' "$output" | grep -E '^(CHECK|RESULT)' || true

if printf '%s\n' "$output" | grep -q '^RESULT PASS$'; then
    exit 0
fi

printf '%s\n' "$output" | tail -n 20
exit 1
