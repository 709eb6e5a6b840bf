#!/usr/bin/env bash
# The platform the program starts on inside a Wayland session (weston, headless,
# with XWayland): X11 through XWayland when the user named none, as the
# windows' places, the mixer window kept off the taskbar and the window
# manager's own title bars need; Wayland when the user asks for it
# (QT_QPA_PLATFORM or -platform) or when there is no X display.
# usage: wayland_session.sh <path to tintorama>
# The session says it is Wayland (XDG_SESSION_TYPE), as a desktop session does.
# Exits 77 (skipped) only when weston is not installed.
set -uo pipefail

app=$1
command -v weston >/dev/null || { echo "weston is not installed: skipped"; exit 77; }
source "$(dirname "$0")/xsession.sh"
need Xwayland xdotool

export XDG_RUNTIME_DIR=$work
socket=tintorama-$$
weston --backend=headless-backend.so --xwayland --socket="$socket" --idle-time=0 >"$work/weston.log" 2>&1 &
xvfb_pid=$!
x_listening() { grep -q 'xserver listening on display' "$work/weston.log"; }
wait_for 30 "weston with XWayland (\$(tail -n1 $work/weston.log))" x_listening
x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n1)
echo "weston on $socket, XWayland on $x_display"

x_window() { DISPLAY=$x_display xdotool search --name '^Tintorama$' >/dev/null 2>&1; }
# The program's Wayland requests, as libwayland logs them: its window's title.
on_wayland() { grep -q 'set_title("Tintorama")' "$work/app.log"; }

run() { # what, then the environment and arguments
    local what=$1
    shift
    env -u QT_QPA_PLATFORM -u DISPLAY XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$socket" WAYLAND_DEBUG=client QT_SCALE_FACTOR=1 "$@" \
        >"$work/app.log" 2>&1 </dev/null &
    app_pid=$!
    echo "- $what"
}
stop() {
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
}

run "no platform named, an X display there" DISPLAY="$x_display" "$app"
wait_for 30 "the mixer window on XWayland" x_window
sleep 0.5
! on_wayland || fail "the program spoke Wayland although XWayland was there"
stop

run "QT_QPA_PLATFORM=wayland" DISPLAY="$x_display" QT_QPA_PLATFORM=wayland "$app"
wait_for 30 "the mixer window on Wayland" on_wayland
! x_window || fail "QT_QPA_PLATFORM=wayland gave an X window"
stop

run "-platform wayland" DISPLAY="$x_display" "$app" -platform wayland
wait_for 30 "the mixer window on Wayland" on_wayland
! x_window || fail "-platform wayland gave an X window"
stop

run "no X display" "$app"
wait_for 30 "the mixer window on Wayland" on_wayland
kill -0 "$app_pid" || fail "the program ended on Wayland"
stop
echo "PASS: X11 through XWayland unless the user names the platform or there is no X display"
