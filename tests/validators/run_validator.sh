#!/usr/bin/env bash
# Runs one outside validator against a built plug-in and judges what it printed.
#   run_validator.sh pluginval|vst3-validator|clap-validator VALIDATORS_FOLDER PLUGIN
# The validators are tools beside the project, never part of it: without their folder the test
# is skipped (exit status 77).
set -uo pipefail

validator=$1
folder=$2
# Steinberg's validator finds the library inside a bundle by the bundle's own name.
plugin=$(realpath -m "$3")

if [ ! -x "$folder/$validator" ]; then
    echo "Skipped: $validator not found in $folder (the outside validators are not in this checkout)"
    exit 77
fi

log=$(mktemp)
home=$(mktemp -d)
trap 'rm -rf "$log" "$home"' EXIT

case "$validator" in
    pluginval)
        if [ -z "${DISPLAY:-}" ]; then
            echo "pluginval needs an X display for its editor tests (DISPLAY is unset)"
            exit 1
        fi

        # The display's authority goes along, so that an X server with access control (a
        # desktop session, xvfb-run) lets pluginval's editor tests in: XAUTHORITY, or else the
        # real home's .Xauthority, which the temporary HOME hides.
        authority=${XAUTHORITY:-}
        real_home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
        if [ -z "$authority" ] && [ -f "$real_home/.Xauthority" ]; then
            authority=$real_home/.Xauthority
        fi

        # Otherwise a clean environment: pluginval takes options from environment variables too.
        env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" ${authority:+XAUTHORITY="$authority"} \
            "$folder/pluginval" --strictness-level 10 --validate "$plugin" > "$log" 2>&1
        status=$?
        cat "$log"

        if [ $status -ne 0 ] || grep -q '\*\*\* FAILED' "$log"; then
            echo "pluginval failed (exit status $status)"
            exit 1
        fi
        ;;

    vst3-validator)
        # Its exit status only says whether any test failed.
        HOME="$home" "$folder/vst3-validator" "$plugin" > "$log" 2>&1
        cat "$log"

        # Each test prints "[its name]" and later "[Succeeded]" or "[XXXXXXX Failed]".
        failed=$(awk '/^\[XXXXXXX Failed\]$/ { print name; next } /^\[.*\]$/ && !/^\[Succeeded\]$/ { name = $0 }' "$log")
        # The effect's one program has no name, by design: "Scan Programs" is the one failure allowed.
        unexpected=$(printf '%s\n' "$failed" | grep -v -x -e '\[Scan Programs\]' -e '' || true)

        if ! grep -Eq '^Result: [1-9][0-9]* tests passed, [0-9]+ tests failed' "$log"; then
            echo "the VST3 validator printed no result"
            exit 1
        fi

        if [ -n "$unexpected" ]; then
            echo "VST3 validator tests failed: $unexpected"
            exit 1
        fi
        ;;

    clap-validator)
        HOME="$home" "$folder/clap-validator" validate "$plugin" > "$log" 2>&1
        cat "$log"

        # Its exit status can be 0 even when loading fails: only the summary line counts.
        summary=$(grep -E '^[0-9]+ tests run, [0-9]+ passed, [0-9]+ failed' "$log" | tail -1)

        if [[ ! "$summary" =~ ^([0-9]+)\ tests\ run,\ ([0-9]+)\ passed,\ 0\ failed ]] \
            || [ "${BASH_REMATCH[1]}" != "${BASH_REMATCH[2]}" ] || [ "${BASH_REMATCH[1]}" = 0 ]; then
            echo "clap-validator: not every test passed (${summary:-no summary line})"
            exit 1
        fi
        ;;

    *)
        echo "unknown validator $validator"
        exit 2
        ;;
esac
