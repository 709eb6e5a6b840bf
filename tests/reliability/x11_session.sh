#!/usr/bin/env bash
# Drives the built program on a real X server with a window manager, by real X
# input, and reads the result off the screen:
#   keys on the red slider, a double-click on the swatch, File > About, the
#   About window's OK button, File > Exit; the process must end with status 0.
# usage: x11_session.sh <path to tintorama>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for tool in openbox xdotool xprop import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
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
    import -window root "$PWD/x11_session-failure.png" 2>/dev/null && echo "screen at the failure: $PWD/x11_session-failure.png"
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

# The screen pixel at x y as RRGGBB.
pixel() {
    import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}
pixel_is() { # x y RRGGBB
    [ "$(pixel "$1" "$2")" = "$3" ]
}

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 30 "the X server" test -s "$work/display"
export DISPLAY=:$(head -n1 "$work/display")
echo "X server on $DISPLAY"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 30 "openbox" wm_running

export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 QT_ENABLE_HIGHDPI_SCALING=0 XDG_RUNTIME_DIR=$work
"$app" >"$work/app.log" 2>&1 &
app_pid=$!

find_window() { # title; prints the id of the visible window with exactly that title
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}
mixer=""
mixer_up() { mixer=$(find_window Tintorama); [ -n "$mixer" ]; }
wait_for 60 "the mixer window" mixer_up

# The program keeps the mixer window off the taskbar by a state it sets before mapping.
states=$(xprop -id "$mixer" _NET_WM_STATE)
echo "mixer window $mixer: $states"
grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$states" || fail "the mixer window lacks _NET_WM_STATE_SKIP_TASKBAR"

# The mixer window's client area is at (117,170); the swatch at (320,64) in it,
# 121 x 97; a spot of bare background at (313,232); the red slider has the focus.
swatch_x=$((117 + 320 + 60)) swatch_y=$((170 + 64 + 48))
back_x=$((117 + 313)) back_y=$((170 + 232))
drawn() { face=$(pixel $back_x $back_y); [ -n "$face" ] && [ "$face" != 000000 ]; }
wait_for 30 "the mixer window drawn over the black root window" drawn
wait_for 10 "the swatch in the button face (#$face)" pixel_is $swatch_x $swatch_y "$face"

activate() { timeout 20 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || fail "could not activate window $1"; }
activate "$mixer"

# Right steps the slider up by 1 and PageDown by its large change, 10: 20 x 10 + 5.
xdotool key --delay 20 $(printf 'Next %.0s' $(seq 20)) $(printf 'Right %.0s' $(seq 5))
wait_for 20 "the swatch in red 205 (#CD0000), it shows #\$(pixel $swatch_x $swatch_y)" \
    pixel_is $swatch_x $swatch_y CD0000
pixel_is $back_x $back_y "$face" || fail "a slider change touched the background"

xdotool mousemove --sync $swatch_x $swatch_y click --repeat 2 --delay 80 1
wait_for 20 "the background to take the mixed color" pixel_is $back_x $back_y CD0000

# File, About, through the menu bar's access keys.
open_menu() {
    activate "$mixer"
    local before
    before=$(xdotool search --onlyvisible --classname . 2>/dev/null | wc -l)
    xdotool key alt+f
    menu_shown() { [ "$(xdotool search --onlyvisible --classname . 2>/dev/null | wc -l)" -gt "$before" ]; }
    wait_for 20 "the File menu" menu_shown
}
open_menu
xdotool key a
about=""
about_up() { about=$(find_window 'About Tintorama'); [ -n "$about" ]; }
wait_for 30 "the About window" about_up

# The About window's client area is at (219,199); its stripe at (16,16) in it,
# 81 x 177, in the mixer window's background color; its OK button at (144,160), 81 x 33.
stripe_x=$((219 + 16 + 40)) stripe_y=$((199 + 16 + 88))
wait_for 20 "the About stripe in the background color, it shows #\$(pixel $stripe_x $stripe_y)" \
    pixel_is $stripe_x $stripe_y CD0000
xdotool mousemove --sync $((219 + 144 + 40)) $((199 + 160 + 16)) click 1
about_gone() { [ -z "$(find_window 'About Tintorama')" ]; }
wait_for 20 "the About window to close after OK" about_gone

open_menu
xdotool key e
exited() { ! kill -0 "$app_pid" 2>/dev/null || [ "$(ps -o stat= -p "$app_pid" | tr -d ' ')" = Z ]; }
wait_for 30 "the program to end after File, Exit" exited
wait "$app_pid"
status=$?
app_pid=""
if [ $status -ne 0 ]; then
    fail "the program ended with status $status"
fi
echo "PASS: swatch, background and About stripe as expected; Exit ended the program with status 0"
