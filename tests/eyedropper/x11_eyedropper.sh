#!/usr/bin/env bash
# Runs the picking tests on a private X server with a window manager.
# usage: x11_eyedropper.sh <test binary> <scale factor>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

test_binary=$1
scale=$2
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for tool in openbox xdotool xprop; do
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
start_x_and_wm "$work" 1600x1000 || { echo "FAIL: no X server with a window manager could be started"; exit 1; }

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale QTEST_DISABLE_STACK_DUMP=1
# A Wayland session around the test would make picking ask the portal.
unset QT_QPA_PLATFORMTHEME WAYLAND_DISPLAY XDG_SESSION_TYPE
"$test_binary"
