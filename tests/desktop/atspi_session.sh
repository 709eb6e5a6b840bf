#!/usr/bin/env bash
# Runs the built program as a screen reader meets it: on its own X server with
# a window manager, a private session bus and the accessibility bus (the
# at-spi2-core bus launcher and registry), with accessibility on; then
# atspi_check.py reads the accessibility tree and its events over AT-SPI and
# drives the program by X keys.
# usage: atspi_session.sh <path to tintorama> <path to atspi_check.py>
# Exits 77 (skipped) only when a tool it needs is not installed.
set -uo pipefail

app=$(realpath "$1") check=$(realpath "$2")
skip() { echo "skipped: $*"; exit 77; }
for tool in Xvfb openbox xdotool xprop xclip dbus-daemon convert; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
launcher=""
for dir in /usr/libexec /usr/lib/at-spi2-core /usr/lib/at-spi2 /usr/libexec/at-spi2; do
    [ -x "$dir/at-spi-bus-launcher" ] && { launcher=$dir/at-spi-bus-launcher; break; }
done
[ -n "$launcher" ] || skip "at-spi-bus-launcher (at-spi2-core) is not installed"
# The system's Python carries the AT-SPI bindings, whatever python3 comes first on PATH.
python=""
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null; then
        python=$candidate
        break
    fi
done
[ -n "$python" ] || skip "Python's AT-SPI bindings (gir1.2-atspi-2.0, python3-gi) are not installed"

work=$(mktemp -d)
pids=()
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null && wait "${pids[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in app launcher openbox xvfb; do
        [ -s "$work/$log.log" ] && { echo "--- $log output:"; tail -n 40 "$work/$log.log"; }
    done
    exit 1
}

wait_for() { # seconds, what, command...
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.1
    done
}

source "$(dirname "$0")/../xserver.sh"
start_x_and_wm "$work" 1024x768 || fail "no X server with a window manager could be started"
pids+=($xvfb_pid $wm_pid)

# A session bus of our own; the launcher puts the accessibility bus beside it.
dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
wait_for 30 "the session bus" test -s "$work/bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export XDG_RUNTIME_DIR=$work HOME=$work
unset AT_SPI_BUS_ADDRESS
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)

# Two pictures in the folder the picker opens first.
mkdir "$work/pictures"
convert -size 16x12 xc:'#3080C0' "$work/pictures/first.jpg" && convert -size 16x12 xc:'#C08030' "$work/pictures/second.jpg" ||
    fail "could not make the test pictures"

export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 QT_ENABLE_HIGHDPI_SCALING=0 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
(cd "$work/pictures" && exec "$app") >"$work/app.log" 2>&1 &
app_pid=$!

"$python" -B "$check"
status=$?
kill -0 "$app_pid" 2>/dev/null || fail "the program ended during the checks"
[ $status -eq 0 ] || fail "see the checks above"

# File, Exit: the program ends cleanly after all that.
window=$(xdotool search --onlyvisible --name '^Tintorama$' | head -n1)
timeout 20 xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key alt+f
sleep 0.5
xdotool key e
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
wait "$app_pid"
status=$?
app_pid=""
[ $status -eq 0 ] || fail "the program ended with status $status after File, Exit"
echo "PASS: the program as AT-SPI shows it"
