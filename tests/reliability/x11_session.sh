#!/usr/bin/env bash
# Drives the built program on a real X server with a window manager, by real X
# input, and reads the result off the screen:
#   keys on the red slider, a double-click on the swatch, File > About, the
#   About window's OK button, File > Exit; the process must end with status 0.
# usage: x11_session.sh <path to tintorama>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1
source "$(dirname "$0")/xsession.sh"
need openbox xdotool xprop import

start_x 1024x768
echo "X server on $DISPLAY"
start_app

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

activate "$mixer"

# Right steps the slider up by 1 and PageDown by its large change, 10: 20 x 10 + 5.
xdotool key --delay 20 $(printf 'Next %.0s' $(seq 20)) $(printf 'Right %.0s' $(seq 5))
wait_for 20 "the swatch in red 205 (#CD0000), it shows #\$(pixel $swatch_x $swatch_y)" \
    pixel_is $swatch_x $swatch_y CD0000
pixel_is $back_x $back_y "$face" || fail "a slider change touched the background"

xdotool mousemove --sync $swatch_x $swatch_y click --repeat 2 --delay 80 1
wait_for 20 "the background to take the mixed color" pixel_is $back_x $back_y CD0000

# File, About, through the menu bar's access keys.
choose_from_file a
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

choose_from_file e
expect_end 0 "File, Exit"
echo "PASS: swatch, background and About stripe as expected; Exit ended the program with status 0"
