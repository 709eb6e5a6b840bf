#!/usr/bin/env bash
# The contrast window on a real X server with a window manager, by real X
# input: Ctrl+K opens it over the mixer, Tab and Space take a suggestion and
# the mixer's swatch shows it, Escape closes it and the keys reach the mixer's
# slider again.
# usage: x11_contrast.sh <path to tintorama>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1
source "$(dirname "$0")/../reliability/xsession.sh"
need openbox xdotool import

start_x 1024x768
echo "X server on $DISPLAY"
start_app

# The mixer window's client area is at (117,170); the swatch at (320,64) in
# it, 121 x 97; the red slider has the focus.
swatch_x=$((117 + 320 + 60)) swatch_y=$((170 + 64 + 48))
back_x=$((117 + 313)) back_y=$((170 + 232))
drawn() { face=$(pixel $back_x $back_y); [ -n "$face" ] && [ "$face" != 000000 ]; }
wait_for 30 "the mixer window drawn over the black root window" drawn
activate "$mixer"

# End: red 255, a red title on the button face.
xdotool key End
wait_for 20 "the swatch in red, it shows #\$(pixel $swatch_x $swatch_y)" pixel_is $swatch_x $swatch_y FF0000

xdotool key ctrl+k
window=""
window_up() { window=$(find_window Contrast); [ -n "$window" ]; }
wait_for 30 "the contrast window" window_up
wait_for 20 "the contrast window to be active" active_is "$window"
# On this small screen it would lie over the swatch: below it, the swatch stays in view.
xdotool windowmove --sync "$window" 0 420
wait_for 20 "the swatch in view again, red, it shows #\$(pixel $swatch_x $swatch_y)" pixel_is $swatch_x $swatch_y FF0000
activate "$window"

# The focus starts on Close; Tab goes on to the first suggestion that can be
# taken, Space takes it (pressed again until the suggestions are in).
xdotool key Tab
took() { xdotool key space; sleep 0.2; ! pixel_is $swatch_x $swatch_y FF0000; }
wait_for 30 "a suggestion taken, the swatch still shows #\$(pixel $swatch_x $swatch_y)" took
taken=$(pixel $swatch_x $swatch_y)
echo "suggestion taken: #$taken"

xdotool key Escape
window_gone() { [ -z "$(find_window Contrast)" ]; }
wait_for 20 "the contrast window to close on Escape" window_gone
wait_for 20 "the mixer window active again" active_is "$mixer"
# The red slider has the focus again: Home takes its red to 0.
xdotool key Home
moved() { ! pixel_is $swatch_x $swatch_y "$taken"; }
wait_for 20 "the swatch to leave #$taken after Home on the red slider" moved

choose_from_file e
expect_end 0 "File, Exit"
echo "PASS: Ctrl+K opened the contrast window, a suggestion was taken by the keyboard, Escape gave the focus back"
