#!/usr/bin/env bash
# Windows on screens too small for their places, on a real X server with a
# window manager: on a 640 x 480 screen, and at twice the scale on a
# 1366 x 768 one, every window the menu shows lies wholly on the screen, frame
# included (one taller than the screen keeps its title bar at the top), and a
# window that fits where it is stays there.
# usage: x11_placement.sh <path to tintorama>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1
source "$(dirname "$0")/xsession.sh"
need openbox xdotool xprop xwininfo import

# The frame the window manager put around a window: left right top bottom.
frame_of() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ','
}

# Whether the window with its frame lies on a screen of $screen_w x $screen_h.
on_screen() {
    local id=$1 x y w h l r t b
    read -r x y w h < <(client_geometry "$id")
    read -r l r t b < <(frame_of "$id")
    [ -n "$x" ] && [ -n "$l" ] || return 1
    local left=$((x - l)) top=$((y - t)) right=$((x + w + r)) bottom=$((y + h + b))
    placed="$left,$top to $right,$bottom"
    [ "$left" -ge 0 ] || return 1
    [ "$top" -ge 0 ] || return 1
    if [ $((bottom - top)) -le "$screen_h" ]; then [ "$bottom" -le "$screen_h" ] || return 1; else [ "$top" -eq 0 ] || return 1; fi
    if [ $((right - left)) -le "$screen_w" ]; then [ "$right" -le "$screen_w" ] || return 1; else [ "$left" -eq 0 ] || return 1; fi
}

at_client() { # id x y: the client area's top-left corner is there
    local x y
    read -r x y _ _ < <(client_geometry "$1")
    [ "$x" = "$2" ] && [ "$y" = "$3" ]
}

check_windows() { # what the screen is
    placed=""
    wait_for 20 "the mixer window wholly on the $1 (it spans \$placed)" on_screen "$mixer"
    local entry key title window
    for entry in "h|How to use the Tintorama" "c|Colors and  colorsystems" "a|About Tintorama" \
        "u|Please choose your language"; do
        IFS='|' read -r key title <<<"$entry"
        choose_from_file "$key"
        window_up() { window=$(find_window "$title"); [ -n "$window" ]; }
        wait_for 20 "$title shown" window_up
        wait_for 20 "$title wholly on the $1 (it spans \$placed)" on_screen "$window"
        # Give the window manager time to put a late move through, then look again.
        sleep 0.3
        on_screen "$window" || fail "$title left the $1 (it spans $placed)"
        eval "win_${key}=$window"
    done
    # The Norwegian page, from the chooser, and its OK button.
    xdotool key n
    window_up() { window=$(find_window 'Bruk / Koder for WWW'); [ -n "$window" ]; }
    wait_for 20 "the Norwegian page shown" window_up
    wait_for 20 "the Norwegian page wholly on the $1 (it spans \$placed)" on_screen "$window"
    win_n=$window
}

start_x 640x480
screen_w=640 screen_h=480
start_app
check_windows "640 x 480 screen"
# Those that fit there keep the design's places.
at_client "$win_a" 219 199 || fail "About moved although it fits: $(client_geometry "$win_a")"
read -r mx my _ mh < <(client_geometry "$mixer")
[ "$mx" = 117 ] && [ $((my + mh)) = 440 ] || fail "the mixer window moved although it fits: $mx $my $mh"
# The Norwegian page's OK button, at (232,392) in its client area, 89 x 33, is on the screen.
read -r x y _ _ < <(client_geometry "$win_n")
[ $((x + 232 + 89)) -le 640 ] && [ $((y + 392 + 33)) -le 480 ] || fail "the Norwegian page's OK button is off the screen"
kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""
kill "$wm_pid"; wait "$wm_pid" 2>/dev/null; wm_pid=""
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
echo "PASS: on a 640 x 480 screen every window is wholly on it; those that fit are where they were"

start_x 1366x768
screen_w=1366 screen_h=768
start_app QT_SCALE_FACTOR=2
check_windows "1366 x 768 screen at twice the scale"
echo "PASS: at twice the scale on a 1366 x 768 screen every window is on it"
