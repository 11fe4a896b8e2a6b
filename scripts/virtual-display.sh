# Sourced by the test scripts: editor, window and stress tests need a display. Without one,
# `start_virtual_display N` starts Xvfb on the first free display number from N for the rest
# of the calling script.
start_virtual_display() {
    if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb > /dev/null; then
        return 0
    fi

    local number=$1
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
        number=$((number + 1))
    done

    virtual_display_ready=$(mktemp)
    # The server writes its number into the file once it accepts clients. Without -noreset it
    # starts afresh whenever its last client leaves, and refuses the tests that connect then.
    Xvfb ":$number" -screen 0 1920x1200x24 -nolisten tcp -noreset -displayfd 3 3> "$virtual_display_ready" \
        > /dev/null 2>&1 &
    virtual_display_pid=$!
    trap 'kill $virtual_display_pid 2>/dev/null || true; rm -f "$virtual_display_ready"' EXIT

    for _ in $(seq 1 300); do
        [ -s "$virtual_display_ready" ] && break
        kill -0 "$virtual_display_pid" 2>/dev/null || break
        sleep 0.1
    done

    if [ ! -s "$virtual_display_ready" ]; then
        echo "Xvfb did not start on :$number" >&2
        exit 1
    fi

    export DISPLAY=":$number"
}
