#!/usr/bin/env bash
# Runs the standalone program's smoke tests and checks their exact lines, their exit status
# and that they leave no settings behind.
#   check-smoke-tests.sh PROGRAM           the Linux program, without a display
#   check-smoke-tests.sh --wine PROGRAM    the Windows program under wine64
set -uo pipefail

runner=()
if [ "${1:-}" = "--wine" ]; then
    shift
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    runner=("$wine")
fi
program=$1

# Not built here (the Windows program comes from scripts/build-windows.sh): skipped.
if [ ! -f "$program" ]; then
    echo "not built: $program"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failures=0

if [ ${#runner[@]} -gt 0 ]; then
    export WINEDEBUG=-all
    export WINEPREFIX=${WINEPREFIX:-$(dirname "$program")/wine-prefix}
    settings_root=$WINEPREFIX/drive_c/users
    # The first start creates the prefix; do it apart so its messages stay out of the checks.
    "${runner[@]}" wineboot --init > /dev/null 2>&1 || true
else
    export HOME=$work/home
    mkdir -p "$HOME"
    settings_root=$HOME
fi

# option | expected standard output | expected standard error | expected exit status
cases=(
    "--processor-smoke-test|||0"
    "--smoke-test|Kelvaris-LUM editor smoke test\nEditor smoke test passed||0"
    "--smoke-test --processor-smoke-test|||0"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r option expected_out expected_err expected_status <<< "$entry"

    # Output goes to files: wine would wrap a terminal's output in escape sequences.
    env -u DISPLAY "${runner[@]}" "$program" $option > "$work/out" 2> "$work/err" < /dev/null
    status=$?

    actual_out=$(tr -d '\r' < "$work/out")
    actual_err=$(tr -d '\r' < "$work/err")
    expected_out=$(printf '%b' "$expected_out")
    expected_err=$(printf '%b' "$expected_err")

    if [ "$actual_out" != "$expected_out" ] || [ "$actual_err" != "$expected_err" ] \
        || [ "$status" != "$expected_status" ]; then
        echo "FAILED: $program $option"
        echo "  exit status $status (expected $expected_status)"
        echo "  standard output:"; sed 's/^/    /' "$work/out"
        echo "  standard error:"; sed 's/^/    /' "$work/err"
        failures=$((failures + 1))
    else
        echo "ok: $option"
        passed=$((passed + 1))
    fi
done

if find "$settings_root" -iname '*Kelvaris*' 2>/dev/null | grep -q .; then
    echo "FAILED: a smoke test left settings behind:"
    find "$settings_root" -iname '*Kelvaris*'
    failures=$((failures + 1))
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
