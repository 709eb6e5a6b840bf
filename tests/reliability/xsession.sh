# Shared by the session scripts: a private X server with a window manager, the
# program started on it, and ways to look at the screen and wait for things.
# The sourcing script sets $app and calls start_x, then start_app.

app=$(realpath "$app")
start_dir=$PWD
work=$(mktemp -d)
chmod 700 "$work"
xvfb_pid="" wm_pid="" app_pid=""
cleanup() {
    for pid in $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    local shot="$start_dir/$(basename "$0" .sh)-failure.png"
    [ -n "${DISPLAY:-}" ] && import -window root "$shot" 2>/dev/null && echo "screen at the failure: $shot"
    [ -s "$work/app.log" ] && { echo "--- the program's output:"; cat "$work/app.log"; }
    exit 1
}

# Waits until the command succeeds, checking ten times a second, or fails after $1 seconds.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        # $what may hold a command substitution that tells what is seen instead.
        [ $SECONDS -lt $deadline ] || fail "timed out after ${seconds}s waiting for $(eval "echo \"$what\"")"
        sleep 0.1
    done
}

need() {
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
    done
}

source "$(dirname "${BASH_SOURCE[0]}")/../xserver.sh"
# start_x WIDTHxHEIGHT: the X server, with the window manager on it.
start_x() {
    start_x_and_wm "$work" "$1" || fail "no X server with a window manager could be started"
}

# start_app [extra environment...]: the program on the X server, with its output in app.log,
# keeping the colors it is given in a data folder of the session's own.
start_app() {
    env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 QT_ENABLE_HIGHDPI_SCALING=0 XDG_RUNTIME_DIR="$work" \
        XDG_DATA_HOME="$work/data" "$@" \
        "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 60 "the mixer window" mixer_up
}

find_window() { # title; prints the id of the visible window with exactly that title
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}
mixer=""
mixer_up() { mixer=$(find_window Tintorama); [ -n "$mixer" ]; }

app_ended() { ! kill -0 "$app_pid" 2>/dev/null || [ "$(ps -o stat= -p "$app_pid" | tr -d ' ')" = Z ]; }
# Waits for the program to end and fails unless its status is $1.
expect_end() {
    wait_for 30 "the program to end ($2)" app_ended
    wait "$app_pid"
    local status=$?
    app_pid=""
    [ "$status" -eq "$1" ] || fail "the program ended with status $status after $2, not $1"
}

# The screen pixel at x y as RRGGBB.
pixel() {
    import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

activate() { timeout 20 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || fail "could not activate window $1"; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Opens the File menu of the mixer window by its access key and chooses an entry by its letter.
choose_from_file() {
    activate "$mixer"
    local before
    before=$(xdotool search --onlyvisible --classname . 2>/dev/null | wc -l)
    xdotool key alt+f
    menu_shown() { [ "$(xdotool search --onlyvisible --classname . 2>/dev/null | wc -l)" -gt "$before" ]; }
    wait_for 20 "the File menu" menu_shown
    xdotool key "$1"
}

# The client area's top-left corner and size of a window: x y width height.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}
