#!/usr/bin/env bash
# Runs a Lua session script in ardour7-lua against a private HOME that holds only this
# effect's VST3 bundle, scanned beforehand with Ardour's own scanner. A script that has not
# finished within the time limit (seconds, 150 unless given) is ended and fails.
# Usage: run_in_ardour.sh <ardour7-lua> <ardour-vst3-scanner> <bundle> <script.lua> [time limit]
set -euo pipefail

ardour_lua=$1
scanner=$2
bundle=$(cd "$3" && pwd)
script=$4
time_limit=${5:-150}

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
export KELVARIS_ARDOUR_SCRIPTS=$(cd "$(dirname "$script")" && pwd)
status=0
output=$(timeout -k 10 "$time_limit" "$ardour_lua" "$script" 2>&1) || status=$?
printf '%s\n' "$output" | grep -E '^(CHECK|RESULT)' || true

if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "ardour7-lua had not finished after $time_limit s: ended (the checks above are those it made)"
fi

if printf '%s\n' "$output" | grep -q '^RESULT PASS$'; then
    exit 0
fi

printf '%s\n' "$output" | tail -n 20
exit 1
