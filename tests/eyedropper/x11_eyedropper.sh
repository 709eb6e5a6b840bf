#!/usr/bin/env bash
# Runs the picking tests on a private X server with a window manager, at a
# scale factor, with xdotool for the pointer.
# usage: x11_eyedropper.sh <test binary> <scale factor>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

export QT_SCALE_FACTOR=$2
# A Wayland session around the test would make picking ask the portal.
unset QT_QPA_PLATFORMTHEME XDG_SESSION_TYPE
exec bash "$(dirname "$0")/../reliability/x11_qtest.sh" "$1" 1600x1000 xdotool
