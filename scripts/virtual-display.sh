# Sourced by the test scripts: editor, window and stress tests need a display. Without one,
# `start_virtual_display N` starts Xvfb on display :N for the rest of the calling script.
start_virtual_display() {
    if [ -z "${DISPLAY:-}" ] && command -v Xvfb > /dev/null; then
        Xvfb ":$1" -screen 0 1920x1200x24 -nolisten tcp > /dev/null 2>&1 &
        virtual_display_pid=$!
        trap 'kill $virtual_display_pid 2>/dev/null || true' EXIT
        export DISPLAY=":$1"
        sleep 1
    fi
}
