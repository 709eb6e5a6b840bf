#!/usr/bin/env bash
# Runs a Qt Test suite on a private X server with a window manager.
# usage: x11_qtest.sh <test binary> [WIDTHxHEIGHT of the screen [tool the test runs...]]
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

test_binary=$1 screen=${2:-1024x768}
shift $(($# < 2 ? $# : 2))
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for tool in openbox xprop "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid="" wm_pid=""
cleanup() {
    for pid in $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../xserver.sh"
start_x_and_wm "$work" "$screen" || { echo "FAIL: no X server with a window manager could be started"; exit 1; }

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QTEST_DISABLE_STACK_DUMP=1
unset WAYLAND_DISPLAY
"$test_binary"
