#!/usr/bin/env bash
# The Colors window on a real X server with a window manager, by real X input:
#   two mixes copied with Ctrl+C are kept in the history (read by the history
#   command while the program runs), Ctrl+H opens the window, the older entry
#   taken again with Down and Return turns the swatch to it, Escape closes
#   the window; then a damaged store: at the first copy the program says so
#   in a window of its own, once, mixes on, and leaves the file as it was.
# usage: x11_colors.sh <path to tintorama>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1
source "$(dirname "$0")/../reliability/xsession.sh"
need openbox xdotool import

# Wide enough for the Colors window beside the mixer.
start_x 1600x900
echo "X server on $DISPLAY"
export XDG_DATA_HOME=$work/data
start_app XDG_DATA_HOME="$XDG_DATA_HOME"

# As in x11_session.sh: the swatch's middle on the screen.
swatch_x=$((117 + 320 + 60)) swatch_y=$((170 + 64 + 48))
activate "$mixer"
xdotool key --delay 20 $(printf 'Next %.0s' $(seq 10)) ctrl+c
wait_for 20 "the swatch in red 100 (#640000)" pixel_is $swatch_x $swatch_y 640000
xdotool key --delay 20 $(printf 'Next %.0s' $(seq 5)) ctrl+c
wait_for 20 "the swatch in red 150 (#960000)" pixel_is $swatch_x $swatch_y 960000

kept() { "$app" history --json | tr -d ' \n' | grep -q '"color":"#960000","how":"copied".*"color":"#640000","how":"copied"'; }
wait_for 20 "both copies in the history: \$(\"$app\" history --json | tr -d ' \n')" kept

xdotool key ctrl+h
colors=""
colors_up() { colors=$(find_window Colors); [ -n "$colors" ]; }
wait_for 30 "the Colors window" colors_up
wait_for 20 "the Colors window active" active_is "$colors"
# The history list has the focus, its newest entry chosen.
xdotool key --delay 50 Down Return
wait_for 20 "the swatch back in #640000, it shows #\$(pixel $swatch_x $swatch_y)" pixel_is $swatch_x $swatch_y 640000

xdotool key Escape
colors_gone() { [ -z "$(find_window Colors)" ]; }
wait_for 20 "the Colors window to close on Escape" colors_gone
wait_for 20 "the mixer active again" active_is "$mixer"
choose_from_file e
expect_end 0 "File, Exit"

# A damaged store: said once in a window, the mixer goes on, the file is kept.
head -c 20000 /dev/urandom >"$XDG_DATA_HOME/Tintorama/colors.sqlite"
cp "$XDG_DATA_HOME/Tintorama/colors.sqlite" "$work/damaged.copy"
start_app XDG_DATA_HOME="$XDG_DATA_HOME"
activate "$mixer"
# The store opens at the first color taken: a copy.
xdotool key --delay 20 Next ctrl+c
problem=""
problem_up() { problem=$(find_window 'Colors not kept'); [ -n "$problem" ]; }
wait_for 30 "the window that says the colors are not kept" problem_up
activate "$mixer"
xdotool key --delay 20 Next ctrl+c
wait_for 20 "the swatch in red 20 (#140000) with history off" pixel_is $swatch_x $swatch_y 140000
[ "$(xdotool search --onlyvisible --name '^Colors not kept$' | wc -l)" -eq 1 ] || fail "the problem was said more than once"
cmp -s "$XDG_DATA_HOME/Tintorama/colors.sqlite" "$work/damaged.copy" || fail "the damaged store was written to"
choose_from_file e
expect_end 0 "File, Exit with a damaged store"
echo "PASS: copies kept and taken again from the Colors window; a damaged store said once and left as it was"
