#!/usr/bin/env bash
# Pastes from another X client, then from one that holds the clipboard but has
# stopped answering, on a real X server with a window manager:
#   the owner hands out "#123456" and Ctrl+V mixes it; stopped (SIGSTOP), a
#   Ctrl+V must leave the window free within one short wait and say that the
#   clipboard's owner did not answer; gone, a Ctrl+V says the clipboard holds no text.
# usage: clipboard_stall.sh <path to tintorama> <path to tintorama_clipboard_owner>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1 owner=$2
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
for tool in openbox xdotool xprop import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid="" wm_pid="" app_pid="" owner_pid=""
cleanup() {
    [ -n "$owner_pid" ] && kill -CONT "$owner_pid" 2>/dev/null
    for pid in $owner_pid $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    import -window root "$PWD/clipboard_stall-failure.png" 2>/dev/null && echo "screen at the failure: $PWD/clipboard_stall-failure.png"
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

find_window() { # title pattern; prints the id of a visible window whose title matches
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1
}
mixer=""
mixer_up() { mixer=$(find_window '^Tintorama$'); [ -n "$mixer" ]; }
wait_for 60 "the mixer window" mixer_up

# The swatch lies at (320,64) in the mixer's client area, which is at (117,170).
swatch_x=$((117 + 320 + 60)) swatch_y=$((170 + 64 + 48))
drawn() { [ -n "$(pixel $swatch_x $swatch_y)" ] && [ "$(pixel $swatch_x $swatch_y)" != 000000 ]; }
wait_for 30 "the mixer window drawn" drawn
activate() { timeout 20 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || fail "could not activate window $1"; }
activate "$mixer"

"$owner" '#123456' >"$work/owner.log" 2>&1 &
owner_pid=$!
owning() { grep -q owner "$work/owner.log"; }
wait_for 20 "the clipboard owner to take the clipboard" owning

xdotool key ctrl+v
wait_for 20 "the swatch to take #123456 from the other program, it shows #\$(pixel $swatch_x $swatch_y)" \
    pixel_is $swatch_x $swatch_y 123456

kill -STOP "$owner_pid"
xdotool key ctrl+v
# One wait of two seconds, not three of five: the notice comes well before
# fifteen seconds would have passed.
silent_notice() { [ -n "$(find_window 'did not answer')" ]; }
wait_for 10 "the notice that the clipboard's owner did not answer" silent_notice
title=$(xdotool getwindowname "$(find_window 'did not answer')")
echo "notice: $title"
# The window answers again at once: the red slider has the focus.
activate "$mixer"
xdotool key End
wait_for 10 "the red slider to answer the keyboard after the stalled paste" pixel_is $swatch_x $swatch_y FF3456

kill -CONT "$owner_pid"
kill "$owner_pid" 2>/dev/null
wait "$owner_pid" 2>/dev/null
owner_pid=""
activate "$mixer"
xdotool key ctrl+v
no_text_notice() { [ -n "$(find_window 'holds no text')" ]; }
wait_for 10 "the notice that the clipboard holds no text" no_text_notice
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "PASS: a paste from another program; a stopped owner named within one short wait; an empty clipboard named"
