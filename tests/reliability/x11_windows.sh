#!/usr/bin/env bash
# The windows' lives on a real X server with a window manager, by real X input:
# - every way a window closes (its button, Enter, Escape, its access key,
#   Alt+F4, the window manager's close, a picture applied) makes the mixer
#   window active again with the focus where it was: the next keys move the
#   red slider (or the green one, when it had the focus);
# - a window destroyed from outside comes back when its menu command is chosen;
# - closing the mixer window (Alt+F4, the window manager's close, a destroy
#   from outside, with the picker open too) ends the program with status 0.
# usage: x11_windows.sh <path to tintorama>
# Exits 77 (skipped) only when there is no Xvfb to run on.
set -uo pipefail

app=$1
source "$(dirname "$0")/xsession.sh"
need openbox xdotool xprop xwininfo wmctrl import convert

start_x 1024x768
# The picker opens in the working directory, which holds one picture.
mkdir "$work/pictures"
convert -size 16x16 xc:'#00FF00' "$work/pictures/green.jpg" || fail "could not write a picture"
cd "$work/pictures" || fail "no picture directory"
start_app

# The mixer window's client area is at (117,170); the swatch at (320,64) in it.
swatch_x=$((117 + 320 + 60)) swatch_y=$((170 + 64 + 48))
activate "$mixer"

title_of() {
    case $1 in
    Form2) echo 'About Tintorama' ;;
    howto) echo 'How to use the Tintorama' ;;
    Form3) echo 'Colors and  colorsystems' ;;
    Form4) echo 'Bruk / Koder for WWW' ;;
    Form5) echo 'Please choose your language' ;;
    Form6) echo 'Usage / HTML tags' ;;
    Form7) echo 'Insert background image' ;;
    esac
}

window=""
open_window() { # name
    local title
    title=$(title_of "$1")
    case $1 in
    Form2) choose_from_file a ;;
    howto) choose_from_file h ;;
    Form3) choose_from_file c ;;
    Form7) choose_from_file b ;;
    Form5 | Form4 | Form6)
        choose_from_file u
        if [ "$1" != Form5 ]; then
            local chooser=""
            chooser_up() { chooser=$(find_window "$(title_of Form5)"); [ -n "$chooser" ] && active_is "$chooser"; }
            wait_for 20 "the language chooser" chooser_up
            if [ "$1" = Form4 ]; then xdotool key n; else xdotool key e; fi
        fi
        ;;
    esac
    window_up() { window=$(find_window "$title"); [ -n "$window" ] && active_is "$window"; }
    wait_for 20 "$1 shown and active" window_up
}

close_window() { # name way
    case $2 in
    Enter) xdotool key Return ;;
    Escape) xdotool key Escape ;;
    access) if [ "$1" = Form7 ]; then xdotool key alt+f; else xdotool key alt+o; fi ;;
    Alt+F4) xdotool key alt+F4 ;;
    wm) wmctrl -i -c "$window" ;;
    destroy) xdotool windowclose "$window" ;;
    click) # About's OK button, at (144,160) in its client area, 81 x 33
        read -r x y _ _ < <(client_geometry "$window")
        xdotool mousemove --sync $((x + 184)) $((y + 176)) click 1 ;;
    picture) # the first file of the picker's list, at (32,184) in its client area
        read -r x y _ _ < <(client_geometry "$window")
        xdotool mousemove --sync $((x + 32 + 30)) $((y + 184 + 8)) click 1 ;;
    esac
    gone() { [ -z "$(xdotool search --onlyvisible --name "^$(title_of "$1")\$" 2>/dev/null)" ]; }
    wait_for 20 "$1 to close by $2" gone "$1"
}

red=0 green=0
expect_keys_reach_the_mixer() { # what was done
    wait_for 20 "the mixer window active after $1 (active: \$(xdotool getactivewindow))" active_is "$mixer"
    xdotool key Right
    if [ "$focus" = green ]; then green=$((green + 1)); else red=$((red + 1)); fi
    local want
    want=$(printf '%02X%02X00' "$red" "$green")
    wait_for 20 "a key after $1 to move the $focus slider: swatch #$want, it shows #\$(pixel $swatch_x $swatch_y)" \
        pixel_is $swatch_x $swatch_y "$want"
}

focus=red
for row in "Form2 Enter" "Form2 Alt+F4" "Form2 click" "howto Escape" "howto access" "howto wm" \
    "Form3 Enter" "Form3 Alt+F4" "Form5 Escape" "Form5 wm" "Form4 access" "Form4 Escape" \
    "Form6 Enter" "Form6 Alt+F4" "Form7 Escape" "Form7 access" "Form7 wm"; do
    read -r name way <<<"$row"
    open_window "$name"
    close_window "$name" "$way"
    expect_keys_reach_the_mixer "$name closed by $way"
done
echo "PASS: each way of closing a window gave the keys back to the mixer window's red slider"

# Destroyed from outside: the menu command builds the window afresh.
for name in howto Form3 Form5 Form7 Form2; do
    open_window "$name"
    close_window "$name" destroy
    expect_keys_reach_the_mixer "$name destroyed from outside"
    open_window "$name"
    close_window "$name" Escape
    expect_keys_reach_the_mixer "$name, built afresh, closed by Escape"
done
echo "PASS: windows destroyed from outside came back from the menu"

# The focus where it was: on the green slider.
activate "$mixer"
xdotool key Tab
focus=green
open_window Form3
close_window Form3 Escape
expect_keys_reach_the_mixer "Form3 closed by Escape, opened from the green slider"
open_window Form7
close_window Form7 picture
expect_keys_reach_the_mixer "a picture applied"
echo "PASS: the focus came back to the green slider, also after a picture was applied"

# Closing the mixer window ends the program, as File, Exit does; with the
# picker open too, so that nothing is left to build a hidden mixer window.
open_window Form7
activate "$mixer"
xdotool key alt+F4
expect_end 0 "Alt+F4 on the mixer window with the picker open"
start_app
wmctrl -i -c "$mixer"
expect_end 0 "the window manager's close of the mixer window"
start_app
xdotool windowclose "$mixer"
expect_end 0 "a destroy of the mixer window from outside"
echo "PASS: closing the mixer window by Alt+F4, the window manager or from outside ended the program with status 0"
