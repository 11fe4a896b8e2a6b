#!/usr/bin/env bash
# The validator tests judge a run by what the validator prints. Stand-ins that print the output of
# good and of failing runs show that the judgement passes the first and fails every other.
set -euo pipefail

runner=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT

# stand_in NAME EXIT_STATUS OUTPUT: a validator that prints OUTPUT and exits with EXIT_STATUS.
stand_in() {
    printf '%s\n' "$3" > "$fake/$1.out"
    printf '#!/usr/bin/env bash\ncat "%s"\nexit %s\n' "$fake/$1.out" "$2" > "$fake/$1"
    chmod +x "$fake/$1"
}

# judged NAME EXPECTED CASE: runs the judgement and compares its verdict with EXPECTED.
judged() {
    local verdict=fail
    if DISPLAY=${DISPLAY:-:0} bash "$runner" "$1" "$fake" /nowhere > /dev/null 2>&1; then verdict=pass; fi

    if [ "$verdict" != "$2" ]; then
        echo "$3: judged $verdict, expected $2"
        exit 1
    fi
}

passed_test=$'[Scan Buses]\nInfo: ...\n[Succeeded]'
scan_programs_failed=$'[Scan Programs]\nERROR: Programlist 000->Program 000: has no name!!!\n[XXXXXXX Failed]'

stand_in vst3-validator 255 "$passed_test"$'\n'"$scan_programs_failed"$'\nResult: 46 tests passed, 1 tests failed'
judged vst3-validator pass "VST3: only Scan Programs fails"
stand_in vst3-validator 255 $'[Scan Buses]\n[XXXXXXX Failed]\n'"$scan_programs_failed"$'\nResult: 45 tests passed, 2 tests failed'
judged vst3-validator fail "VST3: another test fails too"
stand_in vst3-validator 255 $'dlopen failed.'
judged vst3-validator fail "VST3: the plug-in did not load"

stand_in clap-validator 0 $'   - state-buffered-streams: ...\n     PASSED\n\n14 tests run, 14 passed, 0 failed, 0 skipped, 0 warnings'
judged clap-validator pass "CLAP: all pass"
stand_in clap-validator 0 $'14 tests run, 13 passed, 1 failed, 0 skipped, 0 warnings'
judged clap-validator fail "CLAP: one fails with exit status 0"
stand_in clap-validator 0 $'Could not load the plugin'
judged clap-validator fail "CLAP: no summary"

stand_in pluginval 0 $'Starting tests in: pluginval / Fuzz parameters...\nCompleted tests in pluginval / Fuzz parameters'
judged pluginval pass "pluginval: passes"
stand_in pluginval 1 $'!!! Test 1 failed: not restored on setStateInformation\n*** FAILED: 1 TESTS'
judged pluginval fail "pluginval: fails"
stand_in pluginval 0 $'*** FAILED: 1 TESTS'
judged pluginval fail "pluginval: prints a failure with exit status 0"

# pluginval runs in a clean environment that keeps the display's authority. A stand-in records
# the environment it was given; a stray option variable must not reach it.
printf '#!/usr/bin/env bash\nenv > "%s"\n' "$fake/pluginval.env" > "$fake/pluginval"
chmod +x "$fake/pluginval"
mkdir -p "$fake/home-with-authority" "$fake/home-without"
touch "$fake/home-with-authority/.Xauthority"

# given SETTINGS... -- EXPECTED CASE: runs pluginval's judgement with these environment settings
# and compares the XAUTHORITY the stand-in saw (empty when none) with EXPECTED.
given() {
    local settings=()
    while [ "$1" != -- ]; do settings+=("$1"); shift; done
    rm -f "$fake/pluginval.env"
    env "${settings[@]}" DISPLAY=:0 STRICTNESS_LEVEL=1 bash "$runner" pluginval "$fake" /nowhere > /dev/null 2>&1 || true

    local seen
    seen=$(sed -n 's/^XAUTHORITY=//p' "$fake/pluginval.env" 2>/dev/null)
    if [ ! -f "$fake/pluginval.env" ] || [ "$seen" != "$2" ] || grep -q '^STRICTNESS_LEVEL=' "$fake/pluginval.env"; then
        echo "$3: pluginval saw XAUTHORITY '${seen}', expected '$2'"
        cat "$fake/pluginval.env" 2>/dev/null
        exit 1
    fi
}

given XAUTHORITY=/run/user/1000/xauth_a HOME="$fake/home-with-authority" -- /run/user/1000/xauth_a "authority file named"
given -u XAUTHORITY HOME="$fake/home-with-authority" -- "$fake/home-with-authority/.Xauthority" "the home's .Xauthority"
given -u XAUTHORITY HOME="$fake/home-without" -- "" "no authority at all"

echo "every verdict as expected"
